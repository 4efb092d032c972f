// The device under the console: what only the platform can do, and nothing more. Each folder of
// src/ but the core implements it once (posix/, windows/, dos/, web/, fake/); the rules that are
// the same everywhere, how output is held, what a failure ends in, the line said at the end,
// stand once above it, in core/console.cpp.
#pragma once

#include "common/charset.h"
#include "common/held_output.h"

#include <cstddef>
#include <string_view>

namespace device {

// What standard input, standard output and the keyboard are, found once by open().
struct Setup {
    // One system call of standard output, and the hook to run after each write of a flush.
    HeldOutput::Write write = nullptr;
    HeldOutput::Hook after_write = nullptr;
    // Standard output is a screen, where text shows as it comes; anything else is held in
    // blocks.
    bool screen = false;
    // The set ° and ² are written in, and the characters of the input: UTF-8 or a byte each.
    Charset charset = Charset::utf8;
    // The closing key comes from a keyboard of its own, and what is said where that has gone.
    bool keyboard = false;
    const char *keyboard_gone = nullptr;
    // Where a handler of the device's runs on a thread of its own and writes what is held (the
    // Windows control handler), the lock the held output is used under; else null.
    void (*lock)() = nullptr;
    void (*unlock)() = nullptr;
};

// Looks at what the program is attached to; the first call.
Setup open();

// With `output` open as Setup asks: takes over what needs it (a POSIX signal handler, a Windows
// control handler writes what is held on the way out). From here until restore() the device may
// hold the output across calls where its screen must not show what comes before the right
// moment: the POSIX terminal holds it from the closing key (read_key) to the next read of a line,
// which lets it go before it waits. The terminal's key mode (no echo, no canonical mode) may
// outlast the key the same way, so that keys typed meanwhile get no echo the clear would wipe;
// where the device edits the line itself (a terminal that can move its cursor) it lasts the
// whole run. restore() puts it back, and so do the signal handlers on every other way out.
void start(HeldOutput &output);

// Puts back what the device changed (a terminal's settings), at the end; output is flushed
// before.
void restore();

// Writes UTF-8 text to the output in the device's own form: its character set, line ends, and
// where the screen needs them, blanks that keep a word on one row.
void write(std::string_view text);

// Blanks the visible screen and puts the cursor at its top-left, where standard output is a
// screen that can be cleared.
void clear();

// Whether a read of standard input now would have to wait: nothing has come and it has not
// ended. Output is made visible before a read that will.
bool input_waits();

// One read of standard input into buf: the bytes read; 0 at its end, or where it failed, with
// the reason in `failure` (which stays null at the end); -1 where !wait and nothing is there yet.
// From a screen's line input at most one line comes at a time.
std::ptrdiff_t read(char *buf, std::size_t n, bool wait, const char *&failure);

// Waits for one key on the keyboard, without echo and without Enter: ' ' for Space, another
// value >= 0 for any other key (a key that sends several bytes is one key), -1 where the
// keyboard has gone. Where the wait is stopped and resumed (job control), `again` (the menu) is
// written again.
int read_key(std::string_view again);

// The system's words for an output failure's error code, or null where it has none.
const char *reason(int error);

// Writes a line, ending in a line feed, to standard error.
void write_error(const char *line, std::size_t n);

// The equation just reported, for a console that shows more than text (console.h).
void equation(double a, double b, double c, double d, int roots, double sol_a, double sol_b);

} // namespace device
