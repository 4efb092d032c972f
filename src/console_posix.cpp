// The console on POSIX terminals (Linux, macOS), pipes and files.
//
// Lines come from standard input in the terminal's own canonical mode, with its echo and
// editing. The closing key comes from the terminal itself: standard input when that is the
// terminal, else the controlling terminal (/dev/tty), as pagers do; with no terminal at all
// there is no keyboard. The terminal's settings change only while the key is awaited:
// key_mode_set() sets them and key_mode_restore() puts them back, and the signal handler puts
// them back on every other way out.
//
// Output to a terminal is written text by text, as it comes. Output to anything else (a file,
// a pipe) is gathered in a buffer and written a block at a time: before a read of standard
// input that would wait, before the key, when the buffer is full, at the end, and from the
// signal handler on a way out by a signal.

#include "console.h"

#include "charset.h"
#include "key_bytes.h"
#include "terminfo_clear.h"

#include <algorithm>
#include <atomic>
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
bool output_terminal = false;

// The first failure, reported once by close(): of the output (with its errno), or of the
// keyboard. The handler reads output_failed, so it is a flag a signal can see whole.
volatile std::sig_atomic_t output_failed = 0;
int output_error = 0;
bool keyboard_gone = false;

// Output to a file or a pipe: bytes [written, buffered) of the buffer are held, not yet
// written. The count is published only after its bytes are copied, so the signal handler never
// writes a byte that is not there yet. While the buffer is being written (`writing`), the handler
// cannot know how much of it the write has taken, so it leaves the signal for the writer to take
// as soon as its write returns (`deferred`); the handlers do not restart system calls, so a write
// blocked on a pipe nobody reads returns at once.
constexpr std::size_t kBuffer = 4096;
char buffer[kBuffer];
std::atomic<std::size_t> buffered{0};
std::atomic<std::size_t> written{0};
static_assert(std::atomic<std::size_t>::is_always_lock_free, "shared with the signal handler");
volatile std::sig_atomic_t writing = 0;
volatile std::sig_atomic_t deferred = 0;

// On a terminal: what was written on the cursor's row since its last line feed, so a prompt can
// be written again after a stop (the terminal discards a half-typed line on Ctrl-Z). Prompts are
// short; only the last kRow bytes of a longer row are kept.
constexpr std::size_t kRow = 255;
char row[kRow];
std::size_t row_length = 0;
bool typed_at_terminal = false; // standard input and output are both the terminal

termios saved;                              // the terminal's own settings
termios key_mode;                           // the same without canonical mode, echo, flow control
volatile std::sig_atomic_t key_waiting = 0; // 1 while key_mode is in force

const int handled_signals[] = {SIGINT,  SIGQUIT, SIGTERM, SIGHUP,
                               SIGPIPE, SIGALRM, SIGTSTP, SIGCONT};

// The signals this console handles, as a set to hold them with.
sigset_t handled_set() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : handled_signals) sigaddset(&set, sig);
    return set;
}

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
    const sigset_t all = handled_set();
    sigset_t before;
    sigprocmask(SIG_BLOCK, &all, &before);
    tcsetattr(tty, TCSANOW, &saved);
    key_waiting = 0;
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

// Writes all n bytes to standard output; false, with the failure noted, once that cannot be
// done. Nothing more is written after a failure.
bool write_out(const char *p, std::size_t n) {
    while (n > 0 && !output_failed) {
        const ssize_t w = ::write(STDOUT_FILENO, p, n);
        if (w > 0) {
            p += w;
            n -= static_cast<std::size_t>(w);
            continue;
        }
        if (w < 0 && errno == EINTR) continue;
        if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd q{STDOUT_FILENO, POLLOUT, 0};
            poll(&q, 1, -1);
            continue;
        }
        // The output is gone: nothing more can be shown.
        output_error = w < 0 ? errno : 0;
        output_failed = 1;
    }
    return !output_failed;
}

void on_signal(int sig);

// Takes a signal that came while the buffer was being written, as its handler would have, with
// the other signals held as they are in a handler.
void take_deferred() {
    const int sig = deferred;
    if (!sig) return;
    deferred = 0;
    const std::sig_atomic_t was_writing = writing;
    writing = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    const sigset_t all = handled_set();
    sigset_t before;
    sigprocmask(SIG_BLOCK, &all, &before);
    on_signal(sig); // ends the process, or comes back after a stop
    sigprocmask(SIG_SETMASK, &before, nullptr);
    writing = was_writing;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

bool flush_buffer() {
    if (buffered.load(std::memory_order_relaxed) == 0) return !output_failed;
    writing = 1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    for (;;) {
        const std::size_t from = written.load(std::memory_order_relaxed);
        const std::size_t to = buffered.load(std::memory_order_relaxed);
        if (from == to || output_failed) break;
        const ssize_t w = ::write(STDOUT_FILENO, buffer + from, to - from);
        const int error = errno;
        if (w > 0) written.store(from + static_cast<std::size_t>(w), std::memory_order_relaxed);
        take_deferred();
        if (w > 0 || (w < 0 && error == EINTR)) continue;
        if (w < 0 && (error == EAGAIN || error == EWOULDBLOCK)) {
            pollfd q{STDOUT_FILENO, POLLOUT, 0};
            poll(&q, 1, -1);
            continue;
        }
        output_error = w < 0 ? error : 0;
        output_failed = 1;
    }
    written.store(0, std::memory_order_relaxed);
    buffered.store(0, std::memory_order_relaxed);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    writing = 0;
    take_deferred();
    return !output_failed;
}

// Adds bytes to the buffer, writing it each time it is full: every write is a whole block.
void append(const char *p, std::size_t n) {
    while (n > 0 && !output_failed) {
        const std::size_t used = buffered.load(std::memory_order_relaxed);
        const std::size_t k = std::min(n, kBuffer - used);
        std::memcpy(buffer + used, p, k);
        buffered.store(used + k, std::memory_order_release);
        p += k;
        n -= k;
        if (used + k == kBuffer) flush_buffer();
    }
}

// Keeps track of the cursor's row on the terminal, from text written or echoed there.
void follow_row(const char *p, std::size_t n) {
    const char *end = p + n;
    for (const char *q = p; q != end; ++q)
        if (*q == '\n' || *q == '\r') p = q + 1, row_length = 0;
    n = static_cast<std::size_t>(end - p);
    if (n >= kRow) {
        p = end - kRow;
        n = kRow;
        row_length = 0;
    } else if (row_length + n > kRow) {
        const std::size_t drop = row_length + n - kRow;
        std::memmove(row, row + drop, row_length - drop);
        row_length -= drop;
    }
    std::memcpy(row + row_length, p, n);
    row_length += n;
}

// In the signal handler, on a way out or a stop: writes what the buffer holds, once, and only
// where that cannot block (a pipe whose reader has stopped reading must not keep the process
// from its end). poll and write are async-signal-safe, and the buffer is never being written
// here (see `deferred`), so its counts are whole.
void write_buffer_from_handler() {
    if (output_failed) return;
    const std::size_t from = written.load(std::memory_order_relaxed);
    const std::size_t to = buffered.load(std::memory_order_acquire);
    if (from == to) return;
    pollfd q{STDOUT_FILENO, POLLOUT, 0};
    if (poll(&q, 1, 0) != 1 || !(q.revents & POLLOUT)) return;
    // At most one block, which a file, or a pipe with room, takes whole.
    const ssize_t w = ::write(STDOUT_FILENO, buffer + from, to - from);
    if (w > 0) written.store(from + static_cast<std::size_t>(w), std::memory_order_relaxed);
}

void set_handler(int sig, void (*handler)(int)) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    // No handled signal interrupts another's handler: the buffer is written once.
    sa.sa_mask = handled_set();
    // No SA_RESTART: a write blocked on a pipe returns, so a deferred signal is taken.
    sa.sa_flags = 0;
    sigaction(sig, &sa, nullptr);
}

// Puts the terminal back and writes the output held, then takes the signal's default action,
// so the shell sees the usual status (or the job stops). Only async-signal-safe calls here.
void on_signal(int sig) {
    const int saved_errno = errno;
    if (sig == SIGCONT) {
        if (key_waiting) tcsetattr(tty, TCSANOW, &key_mode);
        // Back after a stop: the terminal has dropped what was half typed and the shell has
        // written its lines, so the row being written (the prompt) goes again at the start of
        // the row. Also where the stop came just before the wait for the line began, which the
        // user cannot tell apart; only the key's wait goes on as it was.
        if (typed_at_terminal && !key_waiting && !output_failed) {
            (void)!::write(STDOUT_FILENO, "\r", 1);
            (void)!::write(STDOUT_FILENO, row, row_length);
        }
        errno = saved_errno;
        return;
    }
    if (writing) {
        deferred = sig;
        errno = saved_errno;
        return;
    }
    if (key_waiting) tcsetattr(tty, TCSANOW, &saved);
    // Into a pipe without a reader nothing can be written.
    if (sig != SIGPIPE) write_buffer_from_handler();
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

// With no terminal, only the signals that end the process are taken, to write the output held.
void handle_signals(bool terminal) {
    for (int sig : handled_signals) {
        if (!terminal && (sig == SIGPIPE || sig == SIGTSTP || sig == SIGCONT)) continue;
        struct sigaction before {};
        sigaction(sig, nullptr, &before);
        // A signal that the parent told us to ignore stays ignored (nohup, background jobs).
        if (before.sa_handler != SIG_IGN) set_handler(sig, on_signal);
    }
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

Charset locale_charset() {
    // The locale decides only how ° and ² are written; numbers never depend on it.
    std::setlocale(LC_CTYPE, "");
    const std::string codeset = nl_langinfo(CODESET);
    std::setlocale(LC_CTYPE, "C");
    return charset_named(codeset);
}

// Whether a read of standard input would have to wait: nothing has come and it has not ended.
bool input_would_wait() {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    int r;
    do r = poll(&p, 1, 0);
    while (r < 0 && errno == EINTR);
    return r == 0;
}

// One line on standard error, as command-line tools give it; nothing more where that fails too.
void report(const char *what, const char *why) {
    std::string line = "secondogrado: ";
    line += what;
    if (why) line.append(": ").append(why);
    line += '\n';
    (void)!::write(STDERR_FILENO, line.data(), line.size());
}

// A read of standard input; 0 at its end, on an error, or once output has failed: no prompt
// could show what is asked, so the dialogue ends there.
std::size_t read_now(char *buf, std::size_t n) {
    if (output_failed) return 0;
    ssize_t r;
    do r = read(STDIN_FILENO, buf, n);
    while (r < 0 && errno == EINTR);
    // A read error (the terminal gone, a closed descriptor) ends the input like end of file.
    if (r <= 0) return 0;
    // The terminal's echo of the line moves its cursor as the line does.
    if (typed_at_terminal) follow_row(buf, static_cast<std::size_t>(r));
    return static_cast<std::size_t>(r);
}

} // namespace

namespace console {

void open() {
    charset = locale_charset();
    output_terminal = isatty(STDOUT_FILENO);
    if (output_terminal) clear_screen = clear_sequence(std::getenv("TERM"));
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
    if (tty >= 0 && tcgetattr(tty, &saved) != 0) {
        if (tty != STDIN_FILENO) ::close(tty);
        tty = -1;
    }
    typed_at_terminal = tty == STDIN_FILENO && output_terminal;
    // The handlers put the terminal back, and write the output held for a file or a pipe.
    if (tty >= 0 || !output_terminal) handle_signals(tty >= 0);
}

void close() {
    flush_buffer();
    if (key_waiting) key_mode_restore();
    if (output_failed)
        report("cannot write the output", output_error ? std::strerror(output_error) : nullptr);
    else if (keyboard_gone)
        report("cannot read the key", "the terminal has gone");
}

bool write(std::string_view text) {
    if (output_failed) return false;
    // UTF-8 goes out as it is. Texts are short; a long one is transcoded on the heap.
    char small[512];
    std::string large;
    const char *out = text.data();
    std::size_t n = text.size();
    if (charset != Charset::utf8) {
        char *to = small;
        if (text.size() > sizeof small) {
            large.resize(text.size());
            to = large.data();
        }
        n = transcode(charset, text, to);
        out = to;
    }
    if (!output_terminal) {
        append(out, n);
        return !output_failed;
    }
    follow_row(out, n);
    return write_out(out, n);
}

bool flush() {
    return flush_buffer();
}

void clear() {
    if (clear_screen.empty()) return;
    row_length = 0;
    write_out(clear_screen.data(), clear_screen.size());
}

std::size_t read_input(char *buf, std::size_t n) {
    // Only a wait needs the output visible; a file or a pipe with bytes in it is read at once.
    if (buffered.load(std::memory_order_relaxed) > 0 && input_would_wait()) flush_buffer();
    return read_now(buf, n);
}

std::ptrdiff_t read_input_ready(char *buf, std::size_t n) {
    // What is typed ahead at the terminal belongs to the key, which reads the same terminal; its
    // input ends only when the user says so, at a prompt.
    if (tty == STDIN_FILENO) return -1;
    // A read that cannot wait needs no output made visible before it.
    if (input_would_wait()) return -1;
    return static_cast<std::ptrdiff_t>(read_now(buf, n));
}

bool has_keyboard() {
    return tty >= 0;
}

int read_key() {
    // The menu is on the screen before the wait, or there is no point in waiting.
    if (!flush_buffer()) return -1;
    key_mode_set();
    const int key = byte_within(-1);
    if (key >= 0) key_bytes::take_rest(key, byte_within);
    key_mode_restore();
    return key;
}

} // namespace console
