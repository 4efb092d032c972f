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
namespace {

// Three pipes, each end close-on-exec and above descriptor 2: the test runner itself may have no
// standard input (or output), and a pipe end that took descriptor 0, 1 or 2 would be closed at
// exec in the child.
struct Pipes {
    int in[2], out[2], err[2];
};

Pipes make_pipes() {
    Pipes p;
    if (pipe2(p.in, O_CLOEXEC) || pipe2(p.out, O_CLOEXEC) || pipe2(p.err, O_CLOEXEC))
        throw std::runtime_error("pipe2");
    for (int *fd : {&p.in[0], &p.in[1], &p.out[0], &p.out[1], &p.err[0], &p.err[1]}) {
        if (*fd > STDERR_FILENO) continue;
        const int high = fcntl(*fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        close(*fd);
        *fd = high;
    }
    return p;
}

// The child, in a session of its own, on the pipes' far ends; those ends closed here.
pid_t start(const std::string &path, std::vector<char *> &argv, std::vector<char *> &envp,
            const Pipes &p) {
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork");
    if (pid == 0) {
        setsid();
        dup2(p.in[0], STDIN_FILENO);
        dup2(p.out[1], STDOUT_FILENO);
        dup2(p.err[1], STDERR_FILENO);
        reset_child_signals();
        execve(path.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    close(p.in[0]);
    close(p.out[1]);
    close(p.err[1]);
    return pid;
}

// The input written to the child and its output and errors read, until both of those end or
// the deadline passes; every descriptor given is closed.
void exchange(int to_child, int out, int err, std::string_view input, Run &run,
              std::chrono::steady_clock::time_point until) {
    fcntl(to_child, F_SETFL, O_NONBLOCK);
    std::size_t written = 0;
    if (input.empty()) {
        close(to_child);
        to_child = -1;
    }
    int from_child[2] = {out, err};
    std::string *into[2] = {&run.output, &run.errors};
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
}

// How the child ended; kind running where it had not by the deadline (it is killed then).
Exit wait_for(pid_t pid, std::chrono::steady_clock::time_point until) {
    int status = 0;
    for (;;) {
        if (waitpid(pid, &status, WNOHANG) == pid) return Exit::from_wait_status(status);
        if (std::chrono::steady_clock::now() >= until) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return {};
        }
        pollfd none{-1, 0, 0};
        poll(&none, 0, 5);
    }
}

} // namespace

Run run_detached(const std::vector<std::string> &argv, std::string_view input, const Env &env,
                 std::chrono::milliseconds deadline) {
    if (argv.empty()) throw std::invalid_argument("run_detached: no command");
    // A child that stops reading must show up as EPIPE here, not kill the test.
    std::signal(SIGPIPE, SIG_IGN);

    const std::string path = find_program(argv[0]);
    const std::vector<std::string> envs = child_environment(env);
    std::vector<char *> cargv = exec_array(argv), cenv = exec_array(envs);
    const Pipes pipes = make_pipes();
    const pid_t pid = start(path, cargv, cenv, pipes);

    Run run;
    const auto until = std::chrono::steady_clock::now() + deadline;
    exchange(pipes.in[1], pipes.out[0], pipes.err[0], input, run, until);
    run.exit = wait_for(pid, until);
    return run;
}

} // namespace e2e
