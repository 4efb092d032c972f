// The console on POSIX terminals (Linux, macOS), pipes and files.
//
// Lines come from standard input in the terminal's own canonical mode, with its echo and
// editing. The closing key comes from the terminal itself: standard input when that is the
// terminal, else the controlling terminal (/dev/tty), as pagers do; with no terminal at all
// there is no keyboard. The terminal's settings change only while the key is awaited:
// key_mode_set() sets them and key_mode_restore() puts them back, and the signal handler puts
// them back on every other way out.

#include "console.h"

#include "charset.h"
#include "key_bytes.h"
#include "terminfo_clear.h"

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

Charset charset = Charset::utf8;

int tty = -1;             // the terminal the key is read from; -1 where there is none
std::string clear_screen; // the terminal's clear sequence; empty where it cannot clear
bool output_failed = false;

termios saved;                              // the terminal's own settings
termios key_mode;                           // the same without canonical mode, echo, flow control
volatile std::sig_atomic_t key_waiting = 0; // 1 while key_mode is in force

const int handled_signals[] = {SIGINT,  SIGQUIT, SIGTERM, SIGHUP,
                               SIGPIPE, SIGALRM, SIGTSTP, SIGCONT};

void key_mode_set() {
    // Taken afresh each time: the user may have changed them since (stty while stopped).
    tcgetattr(tty, &saved);
    key_mode = saved;
    key_mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    // Ctrl-S and Ctrl-Q are keys like any other here, not flow control that the terminal
    // keeps for itself (and a Ctrl-S would leave the output stopped after the program).
    key_mode.c_iflag &= ~static_cast<tcflag_t>(IXON);
    key_mode.c_cc[VMIN] = 1;
    key_mode.c_cc[VTIME] = 0;
    key_waiting = 1;
    tcsetattr(tty, TCSANOW, &key_mode);
}

void key_mode_restore() {
    // The handlers put key_mode back on resume while key_waiting is 1: a stop between the
    // restore and the flag would leave the terminal raw for the next line. Both happen with the
    // signals held, so a handler sees either state whole.
    sigset_t all, before;
    sigemptyset(&all);
    for (int sig : handled_signals) sigaddset(&all, sig);
    sigprocmask(SIG_BLOCK, &all, &before);
    tcsetattr(tty, TCSANOW, &saved);
    key_waiting = 0;
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

void set_handler(int sig, void (*handler)(int)) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(sig, &sa, nullptr);
}

// Puts the terminal back, then takes the signal's default action, so the shell sees the usual
// status (or the job stops). Only async-signal-safe calls here.
void on_signal(int sig) {
    const int saved_errno = errno;
    if (sig == SIGCONT) {
        if (key_waiting) tcsetattr(tty, TCSANOW, &key_mode);
        errno = saved_errno;
        return;
    }
    if (key_waiting) tcsetattr(tty, TCSANOW, &saved);
    set_handler(sig, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(sig);
    // Back here only after a stop: take the signal again and resume the wait as it was.
    set_handler(sig, on_signal);
    if (key_waiting) tcsetattr(tty, TCSANOW, &key_mode);
    errno = saved_errno;
}

void handle_signals() {
    for (int sig : handled_signals) {
        struct sigaction before {};
        sigaction(sig, nullptr, &before);
        // A signal that the parent told us to ignore stays ignored (nohup, background jobs).
        if (before.sa_handler != SIG_IGN) set_handler(sig, on_signal);
    }
}

// Reads one byte of the terminal if one comes within ms milliseconds (-1: no limit); -1
// otherwise.
int byte_within(int ms) {
    pollfd p{tty, POLLIN, 0};
    int r;
    do r = poll(&p, 1, ms);
    while (r < 0 && errno == EINTR);
    if (r <= 0) return -1;
    unsigned char ch;
    ssize_t n;
    do n = read(tty, &ch, 1);
    while (n < 0 && errno == EINTR);
    return n == 1 ? ch : -1;
}

Charset locale_charset() {
    // The locale decides only how ° and ² are written; numbers never depend on it.
    std::setlocale(LC_CTYPE, "");
    const std::string codeset = nl_langinfo(CODESET);
    std::setlocale(LC_CTYPE, "C");
    return charset_named(codeset);
}

bool write_all(const char *p, std::size_t n) {
    while (n > 0 && !output_failed) {
        const ssize_t w = ::write(STDOUT_FILENO, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd q{STDOUT_FILENO, POLLOUT, 0};
            poll(&q, 1, -1);
            continue;
        }
        // The output is gone: nothing more can be shown.
        if (w <= 0)
            output_failed = true;
        else {
            p += w;
            n -= static_cast<std::size_t>(w);
        }
    }
    return !output_failed;
}

} // namespace

namespace console {

void open() {
    charset = locale_charset();
    if (isatty(STDOUT_FILENO)) clear_screen = clear_sequence(std::getenv("TERM"));
    tty = isatty(STDIN_FILENO) ? STDIN_FILENO : ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    // Keep the terminal off descriptors 0 to 2, should one of them be closed.
    if (tty >= 0 && tty <= STDERR_FILENO && !isatty(STDIN_FILENO)) {
        const int high = fcntl(tty, F_DUPFD_CLOEXEC, 3);
        ::close(tty);
        tty = high;
    }
    if (tty >= 0 && tcgetattr(tty, &saved) != 0) {
        if (tty != STDIN_FILENO) ::close(tty);
        tty = -1;
    }
    if (tty >= 0) handle_signals();
}

void close() {
    if (key_waiting) key_mode_restore();
}

bool write(std::string_view text) {
    std::string out(text.size(), '\0');
    out.resize(transcode(charset, text, out.data()));
    return write_all(out.data(), out.size());
}

bool flush() {
    return !output_failed;
}

void clear() {
    if (!clear_screen.empty()) write_all(clear_screen.data(), clear_screen.size());
}

std::size_t read_input(char *buf, std::size_t n) {
    ssize_t r;
    do r = read(STDIN_FILENO, buf, n);
    while (r < 0 && errno == EINTR);
    // A read error (the terminal gone, say) ends the input like end of file.
    return r > 0 ? static_cast<std::size_t>(r) : 0;
}

std::ptrdiff_t read_input_ready(char *buf, std::size_t n) {
    // What is typed ahead at the terminal belongs to the key, which reads the same terminal; its
    // input ends only when the user says so, at a prompt.
    if (tty == STDIN_FILENO) return -1;
    pollfd p{STDIN_FILENO, POLLIN, 0};
    int r;
    do r = poll(&p, 1, 0);
    while (r < 0 && errno == EINTR);
    if (r == 0) return -1;
    return static_cast<std::ptrdiff_t>(read_input(buf, n));
}

bool has_keyboard() {
    return tty >= 0;
}

int read_key() {
    key_mode_set();
    const int key = byte_within(-1);
    if (key >= 0) key_bytes::take_rest(key, byte_within);
    key_mode_restore();
    return key;
}

} // namespace console
