#include "posix/signals.h"

#include "posix/key_mode.h"
#include "posix/output.h"
#include "posix/row.h"
#include "posix/signal_set.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A signal that came while the held output was being written: the handler cannot know how much
// of the block that write has taken, so it leaves the signal for the writer to take as soon as
// its write returns. The handlers do not restart system calls, so a write blocked on a pipe
// nobody reads returns at once.
volatile std::sig_atomic_t deferred = 0;

// The handled signals as a set, made once before any handler is taken: the handler uses it
// without calling into the C library for the real-time signals' numbers.
sigset_t handled_set;

void on_signal(int sig);

// What wakes the line's editing: written here, read by take_wakes().
int wake[2] = {-1, -1};
volatile std::sig_atomic_t resized = 0, resumed = 0;

void wake_up() {
    if (wake[1] >= 0) (void)!::write(wake[1], "", 1);
}

void set_handler(int sig, void (*handler)(int)) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    // No handled signal interrupts another's handler: the output held is written once.
    sa.sa_mask = handled_set;
    // No SA_RESTART: a write blocked on a pipe returns, so a deferred signal is taken.
    sa.sa_flags = 0;
    sigaction(sig, &sa, nullptr);
}

// Puts the terminal back and writes the output held, then takes the signal's default action.
// Only async-signal-safe calls here.
void take(int sig) {
    posix::key_mode::leave();
    // Into a pipe without a reader nothing can be written.
    if (sig != SIGPIPE) posix::output->write_from_handler(posix::write_stdout_if_room);
    set_handler(sig, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(sig);
    // Back here only after a stop: take the signal again and resume the wait as it was.
    set_handler(sig, on_signal);
    posix::key_mode::resume();
}

void on_signal(int sig) {
    const int saved_errno = errno;
    if (sig == SIGWINCH) {
        resized = 1;
        wake_up();
    } else if (sig == SIGCONT) {
        // Said to the line's editing, and to a wait for the key that has not begun yet: where the
        // handler shows the menu again itself, that is done.
        if (!posix::key_mode::awaiting_key()) resumed = 1;
        wake_up();
        posix::key_mode::resume();
        // Back after a stop: the shell has written its lines below the dialogue. While the key
        // is awaited, the menu is shown again. At a prompt the terminal has dropped what was
        // half typed, so the row being written (the prompt) goes again at the start of the row;
        // also where the stop came just before the wait for the line began, which the user
        // cannot tell apart. On the way from the key to the next prompt the output is held, and
        // written at that prompt's read.
        if (posix::output->failed()) {
        } else if (posix::key_mode::awaiting_key()) {
            posix::row::write_again_for_the_key();
        } else if (!posix::key_mode::in_force()) {
            posix::row::write_again();
        }
    } else if (posix::output->writing()) {
        deferred = sig;
    } else {
        take(sig);
    }
    errno = saved_errno;
}

} // namespace

namespace posix::signals {

void take_deferred() {
    const int sig = deferred;
    if (!sig) return;
    deferred = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    // With the other signals held, as they are in a handler.
    sigset_t before;
    sigprocmask(SIG_BLOCK, &handled_set, &before);
    const int saved_errno = errno;
    take(sig); // ends the process, or comes back after a stop
    errno = saved_errno;
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

void handle(bool terminal) {
    // The handlers share the held output's counts and flags, which is safe only where those are
    // lock-free: on armv5 that is known at run time only (and true on Linux). Where they are not,
    // the signals keep their default actions.
    if (!posix::output->lock_free()) return;
    handled_set = signal_set::handled();
    const auto take_over = [](int sig) {
        struct sigaction before {};
        sigaction(sig, nullptr, &before);
        if (before.sa_handler != SIG_IGN) set_handler(sig, on_signal);
    };
    for (int sig : signal_set::kHandled)
        if (terminal || (sig != SIGPIPE && sig != SIGTSTP && sig != SIGCONT)) take_over(sig);
    for (int sig = signal_set::first_realtime(); sig <= signal_set::last_realtime(); ++sig)
        take_over(sig);
    // A resize is no way out, and its default is to ignore it: taken only to wake the editing.
    if (terminal && pipe(wake) == 0) {
        for (int &fd : wake) {
            // Off descriptors 0 to 2, should one of them be closed: those stay what they are.
            if (fd <= STDERR_FILENO) {
                const int high = fcntl(fd, F_DUPFD, STDERR_FILENO + 1);
                ::close(fd);
                fd = high;
            }
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
            fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
        set_handler(SIGWINCH, on_signal);
    }
}

int wake_descriptor() {
    return wake[0];
}

Wakes take_wakes() {
    char drain[64];
    while (wake[0] >= 0 && ::read(wake[0], drain, sizeof drain) > 0) {
    }
    Wakes w;
    w.resized = resized != 0;
    w.resumed = resumed != 0;
    resized = resumed = 0;
    return w;
}

} // namespace posix::signals
