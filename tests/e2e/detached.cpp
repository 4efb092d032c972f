#include "detached.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace e2e {

Run run_detached(const std::vector<std::string> &argv, std::string_view input, const Env &env,
                 std::chrono::milliseconds deadline) {
    if (argv.empty()) throw std::invalid_argument("run_detached: no command");
    // A child that stops reading must show up as EPIPE here, not kill the test.
    std::signal(SIGPIPE, SIG_IGN);

    const std::string path = find_program(argv[0]);
    const std::vector<std::string> envs = child_environment(env);
    std::vector<char *> cargv = exec_array(argv), cenv = exec_array(envs);

    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC))
        throw std::runtime_error("pipe2");
    // The test runner itself may have no standard input (or output): a pipe end that took
    // descriptor 0, 1 or 2 would be closed at exec in the child, so all of them move above.
    for (int *fd : {&in[0], &in[1], &out[0], &out[1], &err[0], &err[1]}) {
        if (*fd > STDERR_FILENO) continue;
        const int high = fcntl(*fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        close(*fd);
        *fd = high;
    }
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork");
    if (pid == 0) {
        setsid();
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        reset_child_signals();
        execve(path.c_str(), cargv.data(), cenv.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    fcntl(in[1], F_SETFL, O_NONBLOCK);

    Run run;
    std::size_t written = 0;
    int to_child = in[1];
    if (input.empty()) {
        close(to_child);
        to_child = -1;
    }
    int from_child[2] = {out[0], err[0]};
    std::string *into[2] = {&run.output, &run.errors};
    const auto until = std::chrono::steady_clock::now() + deadline;
    while (from_child[0] >= 0 || from_child[1] >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p[3] = {
            {from_child[0], POLLIN, 0}, {from_child[1], POLLIN, 0}, {to_child, POLLOUT, 0}};
        if (poll(p, 3, static_cast<int>(left.count())) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (!p[i].revents) continue;
            char buf[65536];
            const ssize_t n = read(from_child[i], buf, sizeof buf);
            if (n > 0) {
                into[i]->append(buf, static_cast<std::size_t>(n));
            } else if (!(n < 0 && errno == EINTR)) {
                close(from_child[i]);
                from_child[i] = -1;
            }
        }
        if (p[2].revents) {
            const ssize_t n = write(to_child, input.data() + written, input.size() - written);
            if (n > 0) written += static_cast<std::size_t>(n);
            // All given, or the child has closed its end: either way its input ends here.
            if (written == input.size() || (n < 0 && errno != EINTR && errno != EAGAIN)) {
                close(to_child);
                to_child = -1;
            }
        }
    }
    if (to_child >= 0) close(to_child);
    for (int fd : from_child)
        if (fd >= 0) close(fd);

    int status = 0;
    for (;;) {
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            run.exit = Exit::from_wait_status(status);
            break;
        }
        if (std::chrono::steady_clock::now() >= until) {
            // Past the deadline: the run failed; kind running tells the test so.
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        pollfd none{-1, 0, 0};
        poll(&none, 0, 5);
    }
    return run;
}

} // namespace e2e
