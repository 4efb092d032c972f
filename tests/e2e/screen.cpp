/*
 * Runs a program on a pseudo-terminal and models the screen it draws, so that a test can type keys
 * and check what a person would see. The free functions prepare the child's environment, arguments
 * and signals; the constructor forks it onto the slave side and then starts a reader thread. That
 * thread moves output from the master side into a raw log and into libvterm, whose replies go back
 * to the child. The mutex mu_ guards the emulator, the log, closed_ and generation_, the counter
 * whose change wakes wait_for. The test's thread does the typing, waiting and reaping.
 */
#include "screen.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>
#include <vterm.h>

extern char **environ;

namespace e2e {

// A status that is neither an exit nor a death by signal, such as a stop, gives a default Exit.
Exit Exit::from_wait_status(int status) {
    if (WIFEXITED(status)) return code(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return killed(WTERMSIG(status));
    return {};
}

std::ostream &operator<<(std::ostream &os, const Exit &e) {
    switch (e.kind) {
    case Exit::running:
        return os << "still running";
    case Exit::exited:
        return os << "exit status " << e.value;
    case Exit::signalled:
        return os << "killed by signal " << e.value << " (" << strsignal(e.value) << ")";
    }
    return os;
}

// Later steps override earlier ones: the inherited variables, then the fixed locale and terminal,
// then the caller's changes, where nullopt removes a variable. With {"TERM", "dumb"} the child
// sees dumb, not xterm-256color.
std::vector<std::string> child_environment(const Env &changes) {
    std::vector<std::pair<std::string, std::string>> vars;
    for (char **e = environ; *e; ++e) {
        const char *eq = std::strchr(*e, '=');
        if (eq) vars.emplace_back(std::string(*e, static_cast<std::size_t>(eq - *e)), eq + 1);
    }
    auto apply = [&](const std::string &name, const std::optional<std::string> &value) {
        // Erasing each entry of that name, not just the first, leaves no duplicate for the child
        // to find instead of the new value.
        for (auto it = vars.begin(); it != vars.end();)
            it = it->first == name ? vars.erase(it) : it + 1;
        if (value) vars.emplace_back(name, *value);
    };
    // LC_ALL and LC_CTYPE outrank LANG, so they must go for C.UTF-8 to take effect.
    apply("LC_ALL", std::nullopt);
    apply("LC_CTYPE", std::nullopt);
    apply("LANGUAGE", std::nullopt);
    apply("LANG", "C.UTF-8");
    apply("TERM", "xterm-256color");
    // A preloaded libfaketime (reprotest's time variation) keeps a descriptor open in every
    // process, which takes the place of a standard stream a test closes: the children, which
    // read no clock, run without it.
    if (const char *preload = std::getenv("LD_PRELOAD")) {
        const std::string value = preload;
        std::string kept;
        // Entries may be separated by colons or spaces and are joined again with spaces:
        // "a.so:libfaketime.so.1 b.so" becomes "a.so b.so". After the last entry end is the
        // string's size, so start passes it and the loop stops.
        for (std::size_t start = 0, end; start < value.size(); start = end + 1) {
            end = std::min(value.find_first_of(": ", start), value.size());
            const std::string entry = value.substr(start, end - start);
            if (!entry.empty() && entry.find("libfaketime") == std::string::npos)
                kept += (kept.empty() ? "" : " ") + entry;
        }
        apply("LD_PRELOAD", kept.empty() ? std::nullopt : std::optional<std::string>(kept));
    }
    for (const auto &[name, value] : changes) apply(name, value);
    std::vector<std::string> out;
    for (const auto &[name, value] : vars) out.push_back(name + "=" + value);
    return out;
}

// The pointers borrow from the given strings, which must stay alive and unchanged until execve;
// the closing null marks the end of the array.
std::vector<char *> exec_array(const std::vector<std::string> &strings) {
    std::vector<char *> out;
    for (const std::string &s : strings) out.push_back(const_cast<char *>(s.c_str()));
    out.push_back(nullptr);
    return out;
}

// Searches the PATH of this process, not one set in the child's changes. A name with a slash is
// taken as it is, and a name found nowhere is returned unchanged, which leaves the failure to
// execve.
std::string find_program(const std::string &argv0) {
    if (argv0.find('/') != std::string::npos) return argv0;
    const char *path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    for (;;) {
        const std::size_t colon = dirs.find(':', start);
        // At the last entry colon is npos, and the huge length makes substr take the rest. An
        // empty entry means the current directory: "/a::/b" tries /a, then ".", then /b.
        std::string dir = dirs.substr(start, colon - start);
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + argv0;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        if (colon == std::string::npos) return argv0;
        start = colon + 1;
    }
}

// Ignored signals and the blocked mask survive exec, so without this the child would inherit
// whatever the test runner had set. SIGKILL and SIGSTOP refuse the change, and that result is
// ignored.
void reset_child_signals() {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &dfl, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // A child killed by a signal leaves no core file behind.
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
}

// Goes field by field because comparing the whole struct would take in padding bytes too.
bool same_settings(const termios &x, const termios &y) {
    return x.c_iflag == y.c_iflag && x.c_oflag == y.c_oflag && x.c_cflag == y.c_cflag &&
           x.c_lflag == y.c_lflag && std::memcmp(x.c_cc, y.c_cc, sizeof x.c_cc) == 0 &&
           cfgetispeed(&x) == cfgetispeed(&y) && cfgetospeed(&x) == cfgetospeed(&y);
}

// Gives the four flag words and then the control characters, in hex, so that two settings can be
// compared as text. The speeds get no field of their own.
std::string describe(const termios &t) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%x:%x:%x:%x", static_cast<unsigned>(t.c_iflag),
                  static_cast<unsigned>(t.c_oflag), static_cast<unsigned>(t.c_cflag),
                  static_cast<unsigned>(t.c_lflag));
    std::string s = buf;
    for (cc_t c : t.c_cc) {
        std::snprintf(buf, sizeof buf, ":%x", static_cast<unsigned>(c));
        s += buf;
    }
    return s;
}

namespace {

// The lead byte tells the length and each further byte carries six bits: U+20AC gives e0|2, 80|02
// and 80|2c, that is e2 82 ac.
void append_utf8(std::string &s, uint32_t cp) {
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xc0 | cp >> 6);
        s += static_cast<char>(0x80 | (cp & 0x3f));
    } else if (cp < 0x10000) {
        s += static_cast<char>(0xe0 | cp >> 12);
        s += static_cast<char>(0x80 | (cp >> 6 & 0x3f));
        s += static_cast<char>(0x80 | (cp & 0x3f));
    } else {
        s += static_cast<char>(0xf0 | cp >> 18);
        s += static_cast<char>(0x80 | (cp >> 12 & 0x3f));
        s += static_cast<char>(0x80 | (cp >> 6 & 0x3f));
        s += static_cast<char>(0x80 | (cp & 0x3f));
    }
}

// A write may take only part of the bytes, so p and n advance until nothing is left. An
// interrupted write is repeated, and a full terminal is polled for up to 100 ms before the next
// try.
void write_all(int fd, const char *p, std::size_t n) {
    while (n > 0) {
        const ssize_t w = write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w < 0 && errno == EAGAIN) {
            pollfd q{fd, POLLOUT, 0};
            poll(&q, 1, 100);
            continue;
        }
        if (w <= 0) return; // the terminal is gone; the test sees that on the screen or the exit
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

// Called from within vterm_input_write, so on the reader thread with mu_ already held: locking mu_
// here would deadlock. The user pointer is the address of master_.
void reply_to_child(const char *s, std::size_t len, void *user) {
    write_all(*static_cast<int *>(user), s, len);
}

} // namespace

Screen::Screen(std::vector<std::string> argv, const Env &env, int rows, int cols)
    : rows_(rows), cols_(cols) {
    if (argv.empty()) throw std::invalid_argument("Screen: no command");
    // Everything the child needs is made here: between fork and exec only async-signal-safe
    // calls are allowed.
    const std::string path = find_program(argv[0]);
    const std::vector<std::string> envs = child_environment(env);
    std::vector<char *> cargv = exec_array(argv), cenv = exec_array(envs);

    // Given to openpty so that the child finds the right size the first time it asks.
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    int slave = -1;
    if (openpty(&master_, &slave, nullptr, nullptr, &ws) != 0)
        throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
    // Taken before the child exists, so no child can have changed them yet.
    tcgetattr(slave, &initial_);
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    if (pid_ == 0) {
        // A copy of the master left in the child would keep the terminal from hanging up when the
        // test closes its own.
        close(master_);
        login_tty(slave); // a new session, the pty as its controlling terminal and as 0, 1, 2
        reset_child_signals();
        execve(path.c_str(), cargv.data(), cenv.data());
        static const char msg[] = "e2e::Screen: exec failed\n";
        (void)!write(STDERR_FILENO, msg, sizeof msg - 1);
        // Reached only when execve fails. _exit skips the exit handlers and the stdio buffers
        // copied from the test process; 127 is also the shell's status for a command not found.
        _exit(127);
    }
    // While the parent held the slave open, reading the master would never end with EIO, and
    // closed_ would stay false after the child's end.
    close(slave);
    // Keeps the children of later Screens from inheriting this master, which would hold the
    // terminal open after hang_up.
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    if (pipe(wake_) != 0) throw std::runtime_error("pipe");
    fcntl(wake_[0], F_SETFD, FD_CLOEXEC);
    fcntl(wake_[1], F_SETFD, FD_CLOEXEC);

    vt_ = vterm_new(rows, cols);
    vterm_set_utf8(vt_, 1);
    vterm_output_set_callback(vt_, reply_to_child, &master_);
    vs_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(vs_, 1);
    // Started last, since the thread uses the pipe, the master and the emulator from its first
    // moment.
    reader_ = std::thread([this] { read_loop(); });
}

Screen::~Screen() {
    if (!reaped_) {
        // login_tty made the child a session leader, so its pid also names its process group. The
        // second kill reaches a child that has not got that far. Once reaped, neither is sent, as
        // the pid may belong to another process.
        kill(-pid_, SIGKILL);
        kill(pid_, SIGKILL);
        int status;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    (void)!write(wake_[1], "x", 1);
    // After hang_up the thread is already joined and master_ is -1, so both steps are skipped. The
    // join must come before vterm_free, as the thread feeds the emulator.
    if (reader_.joinable()) reader_.join();
    if (master_ >= 0) close(master_);
    close(wake_[0]);
    close(wake_[1]);
    vterm_free(vt_);
}

// Sleeps without a timeout until there is output or a byte in the wake pipe. The lock is taken
// only after read returns, so tests can look at the screen while the thread waits.
void Screen::read_loop() {
    char buf[4096];
    for (;;) {
        pollfd p[2] = {{master_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (poll(p, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // Checked before the output, so a wake-up ends the thread even if the terminal still has
        // bytes to read.
        if (p[1].revents) return;
        if (!p[0].revents) continue;
        const ssize_t n = read(master_, buf, sizeof buf);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        std::lock_guard<std::mutex> lock(mu_);
        if (n <= 0) {
            // EIO: the last process holding the terminal has closed it.
            closed_ = true;
            ++generation_;
            cv_.notify_all();
            return;
        }
        output_.append(buf, static_cast<std::size_t>(n));
        // A read may end in the middle of an escape sequence or a UTF-8 character; the emulator
        // keeps its state between calls and goes on with the next chunk.
        vterm_input_write(vt_, buf, static_cast<std::size_t>(n));
        ++generation_;
        cv_.notify_all();
    }
}

void Screen::type(std::string_view keys) {
    write_all(master_, keys.data(), keys.size());
}

// The condition runs without mu_ held, because row, cursor and the like lock it themselves. It is
// tried before the deadline is looked at, so even a deadline of zero or less gives it one try.
bool Screen::wait_for(const std::function<bool()> &cond, std::chrono::milliseconds deadline) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        unsigned long seen;
        {
            std::lock_guard<std::mutex> lock(mu_);
            // Noted before the condition runs: if seen is 7 and output arrives during the check,
            // generation_ is 8 and the wait below returns at once instead of missing it.
            seen = generation_;
        }
        if (cond()) return true;
        std::unique_lock<std::mutex> lock(mu_);
        if (std::chrono::steady_clock::now() >= until) return false;
        // New output wakes this at once; conditions on other things (the terminal's settings,
        // the child's state) are looked at again every few milliseconds. The wait is on the
        // system clock: a faked clock (libfaketime, as reprotest runs a build) moves the steady
        // clock too, and the deadline pthread_cond_clockwait then hands the kernel as it is
        // would be years away, while the system clock's is translated back.
        cv_.wait_until(lock, std::chrono::system_clock::now() + 5ms,
                       [&] { return generation_ != seen; });
    }
}

// The whole row must match. Rows come without trailing spaces, so a text that ends in one never
// does.
bool Screen::wait_row(int r, std::string_view text, std::chrono::milliseconds deadline) {
    return wait_for([&] { return row(r) == text; }, deadline);
}

// Looks within single rows: a text wrapped onto the next row is not found.
bool Screen::wait_text(std::string_view text, std::chrono::milliseconds deadline) {
    return wait_for(
        [&] {
            for (const std::string &r : rows())
                if (r.find(text) != std::string::npos) return true;
            return false;
        },
        deadline);
}

bool Screen::wait_cursor(int r, int c, std::chrono::milliseconds deadline) {
    return wait_for([&] { return cursor() == std::make_pair(r, c); }, deadline);
}

// Both flags must be off here and both on in wait_line_mode; a terminal with only one of them set
// satisfies neither.
bool Screen::wait_key_mode(std::chrono::milliseconds deadline) {
    return wait_for(
        [&] {
            const termios t = settings();
            return (t.c_lflag & (ICANON | ECHO)) == 0;
        },
        deadline);
}

bool Screen::wait_line_mode(std::chrono::milliseconds deadline) {
    return wait_for(
        [&] {
            const termios t = settings();
            return (t.c_lflag & (ICANON | ECHO)) == (ICANON | ECHO);
        },
        deadline);
}

// The caller holds mu_. Rows count from 1 and the emulator's from 0; a row outside the screen
// reads as empty, just like a blank one.
std::string Screen::row_locked(int r) const {
    std::string s;
    if (r < 1 || r > rows_) return s;
    for (int c = 0; c < cols_; ++c) {
        VTermScreenCell cell;
        vterm_screen_get_cell(vs_, VTermPos{r - 1, c}, &cell);
        if (cell.chars[0] == static_cast<uint32_t>(-1)) continue; // right half of a wide character
        // A cell never written becomes a space, so text after a gap keeps its column.
        if (cell.chars[0] == 0) {
            s += ' ';
            continue;
        }
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i]; ++i)
            append_utf8(s, cell.chars[i]);
    }
    // In a blank row find_last_not_of gives npos, and npos + 1 is 0, so everything is erased.
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

std::string Screen::row(int r) const {
    std::lock_guard<std::mutex> lock(mu_);
    return row_locked(r);
}

// One lock for all rows gives a picture of a single moment; calling row here would lock mu_ twice.
std::vector<std::string> Screen::rows() const {
    std::lock_guard<std::mutex> lock(mu_);
    std::vector<std::string> out;
    for (int r = 1; r <= rows_; ++r) out.push_back(row_locked(r));
    return out;
}

std::pair<int, int> Screen::cursor() const {
    std::lock_guard<std::mutex> lock(mu_);
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    // Counted from 1 like the rows: after "a:" at the start of row 5 the cursor is at (5, 3).
    return {pos.row + 1, pos.col + 1};
}

std::string Screen::output() const {
    std::lock_guard<std::mutex> lock(mu_);
    return output_;
}

bool Screen::output_closed() const {
    std::lock_guard<std::mutex> lock(mu_);
    return closed_;
}

// Rows and cursor are read under separate locks, so output arriving in between can move the cursor
// past what the rows show.
std::string Screen::dump() const {
    std::string s = "screen:\n";
    const std::vector<std::string> all = rows();
    for (std::size_t i = 0; i < all.size(); ++i) {
        char num[24];
        std::snprintf(num, sizeof num, "%2zu|", i + 1);
        s += num + all[i] + "\n";
    }
    const auto [r, c] = cursor();
    s += "cursor at row " + std::to_string(r) + ", column " + std::to_string(c) + "\n";
    return s;
}

// On Linux the master answers with the settings of the slave side, so the child's changes show
// here without the slave being open.
termios Screen::settings() const {
    termios t{};
    tcgetattr(master_, &t);
    return t;
}

// Goes to the child alone, not its group, and does nothing once it is reaped, when the pid may
// have been reused.
void Screen::signal(int sig) const {
    if (!reaped_) kill(pid_, sig);
}

void Screen::resize(int rows, int cols) {
    {
        // The emulator first, so the program's redraw lands on the new size.
        std::lock_guard<std::mutex> lock(mu_);
        vterm_set_size(vt_, rows, cols);
        rows_ = rows;
        cols_ = cols;
        ++generation_;
    }
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    // The kernel sends SIGWINCH to the terminal's foreground process group.
    ioctl(master_, TIOCSWINSZ, &ws);
}

// Closing the master hangs up the terminal, as closing its window would. The child is not reaped
// here; wait_exit does that. A second call does nothing.
void Screen::hang_up() {
    if (master_ < 0) return;
    // The reader stops first, so no poll or read is left on a descriptor that is closed.
    (void)!write(wake_[1], "x", 1);
    reader_.join();
    close(master_);
    master_ = -1;
    std::lock_guard<std::mutex> lock(mu_);
    // The reader returned on the wake-up without setting this; otherwise wait_exit would sit out
    // its deadline waiting for the output to close.
    closed_ = true;
    ++generation_;
    cv_.notify_all();
}

// The child is reaped once and its result kept, so later calls return the same Exit. If the
// deadline passes first, a default Exit is returned and the child is left as it is.
Exit Screen::wait_exit(std::chrono::milliseconds deadline) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    const bool ended = wait_for(
        [&] {
            if (!reaped_) {
                int status;
                // WNOHANG returns 0 while the child runs, so the condition never blocks and
                // wait_for keeps its deadline.
                if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
                reaped_ = true;
                exit_ = Exit::from_wait_status(status);
            }
            return true;
        },
        deadline);
    if (!ended) return {};
    // What the child wrote last may still be on its way through the pty.
    wait_for([&] { return output_closed(); }, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                  until - std::chrono::steady_clock::now()));
    return exit_;
}

} // namespace e2e
