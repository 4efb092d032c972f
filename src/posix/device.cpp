// The device on POSIX terminals (Linux, macOS), pipes and files.
//
// The closing key comes from the terminal itself (key_mode.cpp); with no terminal at all there
// is no keyboard. Where the lines are typed at a terminal that can move its cursor, the program
// edits them itself (common/line_editor.h): the key mode lasts the whole run, and at each read
// for a prompt the editor takes the keys typed ahead, then the terminal's, and echoes each line
// after the prompt that takes it. Elsewhere lines come in the terminal's own canonical mode, with
// its echo and editing; what is typed while the key is awaited, or on the way to the next prompt,
// has no echo and would be wiped by the clear: so the key mode lasts up to the read for the next
// prompt, the output meanwhile is held, and at that read the keys typed ahead are taken first,
// edited as the terminal would have (common/canonical.h), and shown after the prompt that takes
// them; the key mode lasts as long as whole lines keep coming ahead of the prompts (a long
// paste). Output to a terminal is written text by text, as it comes; to anything else it is held
// in blocks (the core's console holds it). The signal handlers (signals.cpp) put the terminal
// back and write the output held on every way out by a signal, and on resume after a stop write
// the menu again, or the prompt's row where the terminal edits the line (row.cpp); the editor
// draws its line again itself.

#include "core/device.h"

#include "common/canonical.h"
#include "common/charset.h"
#include "common/line_editor.h"
#include "common/utf8.h"
#include "posix/key_bytes.h"
#include "posix/key_mode.h"
#include "posix/output.h"
#include "posix/row.h"
#include "posix/signals.h"
#include "posix/terminfo_clear.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <langinfo.h>
#include <optional>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

using posix::output;

Charset charset = Charset::utf8;
char clear_screen[kClearMax]; // the terminal's clear sequence
std::size_t clear_length = 0; // 0 where it cannot clear
bool output_terminal = false;
bool typed_at_terminal = false; // standard input and output are both the terminal
// Keys typed ahead, taken from the terminal at the read for a prompt, edited and not yet handed
// over; typed_ended: an end of input (Ctrl-D) came after them.
char typed[4096];
std::size_t typed_begin = 0, typed_end = 0;
bool typed_ended = false;
// The line typed at the terminal and handed over last has no line feed yet, so the cursor is
// still on its row: a line ended by the end of input (Ctrl-D within it) gets one.
bool line_open = false;

// Where the lines are typed at a terminal that can move its cursor (one with a terminfo entry,
// so not TERM=dumb), the program edits the line itself (common/line_editor.h): the key mode lasts
// the whole run, and the editor echoes what is typed after the prompt that takes it. Elsewhere
// the terminal's own canonical mode edits it.
bool editing = false;
std::optional<LineEditor> editor;
// The line the editor handed over last, and how much of it the entries have taken.
char edited[LineEditor::kLongestLine + 1];
std::size_t edited_begin = 0, edited_end = 0;
bool edited_ended = false; // the input has ended at a prompt (Ctrl-D at an empty line)

Charset locale_charset() {
    // The locale decides only how ° and ² are written; numbers never depend on it.
    std::setlocale(LC_CTYPE, "");
    char codeset[64] = {};
    std::strncpy(codeset, nl_langinfo(CODESET), sizeof codeset - 1);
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

// Whether standard input is a terminal that has gone (hung up, its window closed): it then
// reads as its end, or fails, and its settings can no longer be read.
bool input_terminal_gone() {
    termios t;
    return posix::key_mode::terminal() == STDIN_FILENO && tcgetattr(STDIN_FILENO, &t) != 0;
}

// Why the input cannot go on, for close() to say. strerror's text is copied, as a later call may
// write over it.
const char *input_failed(int error) {
    static char why[128];
    if (input_terminal_gone()) return "the terminal has gone";
    std::strncpy(why, std::strerror(error), sizeof why - 1);
    return why;
}

// A read of standard input; 0 at its end or on an error, whose reason goes to `failure`. A
// non-blocking standard input (its flag set by whoever shares it) is waited on as a blocking
// one would be, where `wait`; without, a read that would wait is -1.
std::ptrdiff_t read_now(char *buf, std::size_t n, bool wait, const char *&failure) {
    ssize_t r;
    for (;;) {
        r = read(STDIN_FILENO, buf, n);
        if (r >= 0 || errno == EINTR) {
            if (r >= 0) break;
            continue;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) break;
        if (!wait) return -1;
        pollfd p{STDIN_FILENO, POLLIN, 0};
        poll(&p, 1, -1);
    }
    // A closed standard input has nothing to give: that is its end, not a failure.
    if (r < 0 && errno != EBADF) failure = input_failed(errno);
    if (r < 0) return 0;
    // A terminal gone at a prompt is no end of input the user chose.
    if (r == 0) {
        if (input_terminal_gone()) failure = "the terminal has gone";
        return 0;
    }
    // The terminal's echo of the line moves its cursor as the line does.
    if (posix::row::rewrites_on_resume()) posix::row::follow(buf, static_cast<std::size_t>(r));
    return r;
}

// At the read for a prompt, with the key mode still in force: the keys typed meanwhile that are
// there now are taken, after those taken before and not yet handed over, and edited as the
// terminal would have edited them.
void take_typed_keys() {
    std::memmove(typed, typed + typed_begin, typed_end - typed_begin);
    typed_end -= typed_begin;
    typed_begin = 0;
    if (!typed_ended) {
        // Editing starts at the line still open, which the new keys may edit; the lines before
        // it are edited already.
        const std::size_t from =
            static_cast<std::size_t>(std::find(std::make_reverse_iterator(typed + typed_end),
                                               std::make_reverse_iterator(typed), '\n')
                                         .base() -
                                     typed);
        typed_end += posix::key_mode::take_typed(typed + typed_end, sizeof typed - typed_end);
        const canonical::Edited e =
            canonical::edit(typed + from, typed_end - from, posix::key_mode::editing());
        typed_end = from + e.size;
        typed_ended = e.ended;
    }
}

// Whether the user is still ahead of the dialogue: a whole line (or the end of the input) is
// typed ahead, or more than the buffer holds. Then the key mode stays, and the console echoes
// each line after the prompt that takes it: a paste longer than the terminal's input buffer keeps
// coming, and the terminal would echo what comes of it at once, ahead of the prompts it belongs
// to. Otherwise the user has been caught up with.
bool user_ahead() {
    return typed_ended || typed_end == sizeof typed ||
           std::find(typed, typed + typed_end, '\n') != typed + typed_end;
}

// A line of the keys typed ahead (or what is left of it), shown as the terminal would have
// echoed it, right after the prompt that takes it.
std::size_t hand_over_typed(char *buf, std::size_t n) {
    const char *begin = typed + typed_begin, *end = typed + typed_end;
    const char *lf = std::find(begin, end, '\n');
    const std::size_t k = std::min(n, static_cast<std::size_t>((lf == end ? end : lf + 1) - begin));
    char echo[2 * sizeof typed];
    std::size_t shown = 0;
    for (std::size_t i = 0; i < k; ++i) shown += canonical::echo(begin[i], echo + shown);
    posix::row::follow(echo, shown);
    output->write(echo, shown);
    std::memcpy(buf, begin, k);
    typed_begin += k;
    return k;
}

// The next byte of the keys typed ahead, -1 where none is left.
int next_typed(int) {
    return typed_begin < typed_end ? static_cast<unsigned char>(typed[typed_begin++]) : -1;
}

// The input typed at the terminal has ended: where its last line has no line feed, the next
// output starts on a row of its own all the same. Not where the terminal has gone.
void end_the_line() {
    if (!line_open) return;
    line_open = false;
    posix::row::follow("\n", 1);
    output->write("\n", 1);
}

// The bytes of a read that waits: keys typed ahead first, then standard input.
std::size_t read_some(char *buf, std::size_t n, const char *&failure) {
    if (typed_at_terminal && posix::key_mode::in_force()) {
        // The output held (the clear, the banner, the prompt, the echo of the keys typed ahead)
        // is written once the keys are taken, and from then on as it comes.
        take_typed_keys();
        if (user_ahead()) {
            const std::size_t k = hand_over_typed(buf, n);
            output->hold(false);
            return k;
        }
        // Caught up with: what is typed of the line so far shows after the prompt, and the
        // terminal goes back to its own line mode before the prompt shows, so that whoever
        // waits for the prompt types with the terminal's echo and editing.
        const std::size_t k = typed_begin < typed_end ? hand_over_typed(buf, n) : 0;
        posix::key_mode::restore();
        output->hold(false);
        if (k) return k;
    }
    if (typed_begin < typed_end) return hand_over_typed(buf, n);
    if (typed_ended) return 0;
    return static_cast<std::size_t>(read_now(buf, n, true, failure));
}

// The terminal's own editing characters, which the editor honours besides its own keys.
LineEditor::Keys editing_keys() {
    const canonical::Editing e = posix::key_mode::editing();
    LineEditor::Keys k;
    k.erase = e.erase;
    k.kill = e.kill;
    k.werase = e.werase;
    k.eof = e.eof;
    return k;
}

// The terminal's width, taken afresh: the window may have been resized since.
int columns() {
    winsize w{};
    return ioctl(posix::key_mode::terminal(), TIOCGWINSZ, &w) == 0 ? w.ws_col : 0;
}

void show(std::string_view echo) {
    output->write(echo.data(), echo.size());
}

// Waits for keys, into typed, where none are left there; draws the line again where the window
// was resized or the program resumed meanwhile. False where the terminal has gone.
bool wait_for_keys() {
    pollfd p[2] = {{posix::key_mode::terminal(), POLLIN, 0},
                   {posix::signals::wake_descriptor(), POLLIN, 0}};
    // The rest of an escape sequence comes at once; where it does not, Escape was alone.
    const int r =
        poll(p, p[1].fd >= 0 ? 2 : 1, editor->awaiting_rest() ? key_bytes::kAfterEscape : -1);
    const posix::signals::Wakes w = posix::signals::take_wakes();
    if (w.resized) editor->resize(columns());
    if (w.resized) show(editor->output());
    // After a stop the shell has written its lines below the prompt's: a fresh row for both.
    if (w.resumed) editor->resume(false);
    if (w.resumed) show(editor->output());
    if (r == 0) {
        editor->pause();
        show(editor->output());
    }
    if (r <= 0 || !(p[0].revents & (POLLIN | POLLHUP | POLLERR))) return true;
    const ssize_t got = ::read(p[0].fd, typed, sizeof typed);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    if (got <= 0) return false;
    typed_begin = 0;
    typed_end = static_cast<std::size_t>(got);
    return true;
}

// The next line typed at the prompt, as the editor hands it over, into `edited`. False at the
// end of the input, or where the terminal has gone (then `failure` says so).
bool edit_line(const char *&failure) {
    editor->start(posix::row::current(), columns());
    // A stop or a resize before this prompt is no concern of its line: the prompt comes after.
    posix::signals::take_wakes();
    // The clear, the banner and the prompt, held since the key, show now, and the echo as it comes.
    output->hold(false);
    for (;;) {
        if (typed_begin == typed_end && !wait_for_keys()) {
            failure = "the terminal has gone";
            return false;
        }
        const LineEditor::Fed fed =
            editor->feed(std::string_view(typed + typed_begin, typed_end - typed_begin));
        typed_begin += fed.taken;
        show(editor->output());
        if (fed.outcome == LineEditor::Outcome::editing) continue;
        if (fed.outcome == LineEditor::Outcome::end_of_input) {
            edited_ended = true;
            return false;
        }
        const std::string_view line = editor->line();
        std::memcpy(edited, line.data(), line.size());
        edited_begin = 0;
        edited_end = line.size();
        // After Enter the cursor is at the start of the next row; after Ctrl-D it stays where the
        // line ends, on the prompt's row.
        if (fed.outcome == LineEditor::Outcome::line) {
            edited[edited_end++] = '\n';
            posix::row::follow("\n", 1);
        } else {
            posix::row::follow(line.data(), line.size());
        }
        return true;
    }
}

// The bytes of a read that waits, where the program edits the line.
std::size_t read_edited(char *buf, std::size_t n, const char *&failure) {
    if (edited_begin == edited_end && (edited_ended || !edit_line(failure))) return 0;
    const std::size_t k = std::min(n, edited_end - edited_begin);
    std::memcpy(buf, edited + edited_begin, k);
    edited_begin += k;
    return k;
}

// Where the program edits the line, the key mode lasts the whole run, so a stop may come after the
// menu and before its wait has begun, where the handler does not show the menu again: the wait
// does, once it has begun.
void menu_after_a_stop() {
    if (editing && posix::signals::take_wakes().resumed) posix::row::write_again_for_the_key();
}

} // namespace

namespace device {

Setup open() {
    charset = locale_charset();
    output_terminal = isatty(STDOUT_FILENO);
    if (output_terminal) clear_length = clear_sequence(std::getenv("TERM"), clear_screen);
    const int tty = posix::key_mode::open_terminal();
    typed_at_terminal = tty == STDIN_FILENO && output_terminal;
    editing = typed_at_terminal && clear_length > 0;
    // The prompt's row is written again on resume where the terminal edits the line; the editor
    // draws it again itself.
    posix::row::rewrite_on_resume(typed_at_terminal && !editing);
    Setup s;
    s.write = posix::write_stdout;
    s.after_write = posix::signals::take_deferred;
    s.screen = output_terminal;
    s.charset = charset;
    s.keyboard = tty >= 0;
    s.keyboard_gone = "the terminal has gone";
    return s;
}

void start(HeldOutput &held) {
    output = &held;
    const int tty = posix::key_mode::terminal();
    // The handlers put the terminal back, and write the output held for a file or a pipe.
    if (tty >= 0 || !output_terminal) posix::signals::handle(tty >= 0);
    // What is typed before the first prompt would be echoed above the first clear.
    if (typed_at_terminal) {
        posix::key_mode::enter();
        output->hold(true);
    }
    if (editing)
        editor.emplace(charset == Charset::utf8 ? Characters::utf8 : Characters::bytes,
                       editing_keys());
}

void restore() {
    if (posix::key_mode::in_force()) posix::key_mode::restore();
}

void write(std::string_view text) {
    // UTF-8 goes out as it is; another character set in pieces that never end inside a
    // character.
    while (!text.empty()) {
        char piece[512];
        std::size_t n = text.size();
        const char *out = text.data();
        if (charset != Charset::utf8) {
            n = std::min(n, sizeof piece);
            while (n < text.size() && n > 1 && utf8::continues(static_cast<unsigned char>(text[n])))
                --n;
            out = piece;
        }
        const std::size_t k = out == piece ? transcode(charset, text.substr(0, n), piece) : n;
        if (output_terminal) posix::row::follow(out, k);
        if (!output->write(out, k)) return;
        text.remove_prefix(n);
    }
}

void clear() {
    if (clear_length == 0) return;
    posix::row::clear();
    output->write(clear_screen, clear_length);
}

bool input_waits() {
    // At the terminal the keys typed ahead come first, and the output held goes once they are
    // taken (read_some).
    if (typed_at_terminal && posix::key_mode::in_force()) return false;
    if (typed_begin < typed_end || typed_ended) return false;
    return output->holding() && input_would_wait();
}

std::ptrdiff_t read(char *buf, std::size_t n, bool wait, const char *&failure) {
    if (!wait) {
        // What is typed ahead at the terminal belongs to the key, which reads the same terminal;
        // its input ends only when the user says so, at a prompt.
        if (posix::key_mode::terminal() == STDIN_FILENO || input_would_wait()) return -1;
        return read_now(buf, n, false, failure);
    }
    const std::size_t k = editing ? read_edited(buf, n, failure) : read_some(buf, n, failure);
    if (typed_at_terminal && k > 0) line_open = buf[k - 1] != '\n';
    if (typed_at_terminal && k == 0 && !failure) end_the_line();
    return static_cast<std::ptrdiff_t>(k);
}

int read_key(std::string_view again) {
    if (output_terminal) {
        char text[256];
        const std::string_view shown = again.substr(0, sizeof text);
        const std::size_t n = charset == Charset::utf8 ? shown.copy(text, shown.size())
                                                       : transcode(charset, shown, text);
        posix::row::keep_for_the_key(text, n);
    }
    // Where the lines are typed here, the key mode lasts to the next prompt's read.
    const bool utf8 = charset == Charset::utf8;
    // Typed ahead after the last line taken: the key, as it would be from the terminal.
    int key = -1;
    while (key < 0 && typed_begin < typed_end) {
        posix::key_mode::enter();
        key = next_typed(0);
        if (!key_bytes::take_key(key, utf8, next_typed)) key = -1;
    }
    if (key < 0) key = posix::key_mode::read_key(typed_at_terminal, utf8, menu_after_a_stop);
    if (typed_at_terminal) output->hold(true);
    return key;
}

const char *reason(int error) {
    return std::strerror(error);
}

void write_error(const char *line, std::size_t n) {
    // Nothing more where standard error cannot be written either.
    (void)!::write(STDERR_FILENO, line, n);
}

void equation(double, double, double, double, int, double, double) {}

} // namespace device
