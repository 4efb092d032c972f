#include "posix/key_mode.h"

#include "posix/key_bytes.h"
#include "posix/signal_set.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <initializer_list>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

int tty = -1;
termios saved;                              // the terminal's own settings
termios key_settings;                       // the same without canonical mode, echo, flow control
volatile std::sig_atomic_t key_mode_on = 0; // 1 while key_settings are in force
volatile std::sig_atomic_t awaiting = 0;    // 1 while read_key waits
bool keyboard_gone = false;

// Whether a signal would stop the process: its default action, not held.
bool stops(int sig) {
    struct sigaction sa {};
    sigset_t mask;
    sigaction(sig, nullptr, &sa);
    sigprocmask(SIG_BLOCK, nullptr, &mask);
    return sa.sa_handler == SIG_DFL && !sigismember(&mask, sig);
}

// Waits while the process is in the background of its terminal (started with &, or after bg):
// the shell may have the terminal in a mode of its own meanwhile (readline's), which must not be
// taken for the terminal's settings. Stops as the terminal stops a background job that changes
// its settings, until the shell brings it to the foreground. Asking to be the foreground itself
// is what stops it: once it is there that changes nothing, and in an orphaned group, which no
// shell will bring back, it fails, and so does the wait.
void wait_for_foreground() {
    while (tcgetpgrp(tty) >= 0 && tcgetpgrp(tty) != getpgrp() && stops(SIGTTOU))
        if (tcsetpgrp(tty, getpgrp()) != 0 && errno != EINTR) return;
}

void set() {
    wait_for_foreground();
    // Taken afresh each time: the user may have changed them since (stty while stopped).
    tcgetattr(tty, &saved);
    key_settings = saved;
    key_settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    // Ctrl-S and Ctrl-Q are keys like any other here, not flow control that the terminal
    // keeps for itself (and a Ctrl-S would leave the output stopped after the program).
    key_settings.c_iflag &= ~static_cast<tcflag_t>(IXON);
    key_settings.c_cc[VMIN] = 1;
    key_settings.c_cc[VTIME] = 0;
    key_mode_on = 1;
    tcsetattr(tty, TCSANOW, &key_settings);
}

// Reads one byte of the terminal if one comes within ms milliseconds (-1: no limit); -1
// otherwise. A terminal that has gone (hung up) reads as the end of its input.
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
    if (n != 1 && ms < 0) keyboard_gone = true;
    return n == 1 ? ch : -1;
}

} // namespace

namespace posix::key_mode {

int open_terminal() {
    if (isatty(STDIN_FILENO)) {
        tty = STDIN_FILENO;
    } else {
        tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
        // Keep the terminal off descriptors 0 to 2, should one of them be closed: a closed
        // standard input stays closed (its end of input), a closed output stays a failure.
        if (tty >= 0 && tty <= STDERR_FILENO) {
            const int high = fcntl(tty, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
            ::close(tty);
            tty = high;
        }
    }
    if (tty >= 0) wait_for_foreground();
    if (tty >= 0 && tcgetattr(tty, &saved) != 0) {
        if (tty != STDIN_FILENO) ::close(tty);
        tty = -1;
    }
    return tty;
}

int terminal() {
    return tty;
}

void enter() {
    if (!key_mode_on) set();
}

int read_key(bool stay, bool utf8, void (*waiting)()) {
    enter();
    awaiting = 1;
    if (waiting) waiting();
    int key;
    do key = byte_within(-1);
    while (key >= 0 && !key_bytes::take_key(key, utf8, byte_within));
    awaiting = 0;
    if (!stay) restore();
    return key;
}

std::size_t take_typed(char *buf, std::size_t n) {
    std::size_t got = 0;
    while (got < n) {
        pollfd p{tty, POLLIN, 0};
        if (poll(&p, 1, 0) != 1 || !(p.revents & POLLIN)) break;
        const ssize_t r = read(tty, buf + got, n - got);
        if (r <= 0) break;
        got += static_cast<std::size_t>(r);
    }
    return got;
}

canonical::Editing editing() {
    canonical::Editing e;
    e.erase = saved.c_cc[VERASE];
    e.kill = saved.c_cc[VKILL];
    e.werase = saved.c_cc[VWERASE];
    e.eof = saved.c_cc[VEOF];
    // A character the terminal has switched off is none here either.
    for (unsigned char *c : {&e.erase, &e.kill, &e.werase, &e.eof})
        if (*c == static_cast<unsigned char>(_POSIX_VDISABLE)) *c = 0;
#ifdef IUTF8
    e.utf8 = (saved.c_iflag & IUTF8) != 0;
#endif
    return e;
}

bool awaiting_key() {
    return awaiting != 0;
}

bool in_force() {
    return key_mode_on != 0;
}

bool gone() {
    return keyboard_gone;
}

void restore() {
    // The handlers put key_mode back on resume while key_mode_on is 1: a stop between the
    // restore and the flag would leave the terminal raw for the next line. Both happen with the
    // signals held, so a handler sees either state whole.
    const sigset_t all = signal_set::handled();
    sigset_t before;
    sigprocmask(SIG_BLOCK, &all, &before);
    tcsetattr(tty, TCSANOW, &saved);
    key_mode_on = 0;
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

void leave() {
    if (key_mode_on) tcsetattr(tty, TCSANOW, &saved);
}

void resume() {
    if (key_mode_on) tcsetattr(tty, TCSANOW, &key_settings);
}

} // namespace posix::key_mode
