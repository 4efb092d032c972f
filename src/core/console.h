// The console operations the dialogue needs: the port the core owns. Its rules are the same on
// every platform and are written once, in core/console.cpp: output held in blocks where it is no
// screen, a failure that sticks, the one line said at the end, and whether the run failed. Under
// them is the device (core/device.h), which each platform implements in a folder of src/ of its
// own, built as a library and linked with the core into a program; no device calls into the
// core.
//
//   posix/      terminals, pipes and files on Linux and macOS
//   windows/    Windows consoles, pipes and files
//   dos/        DOS, through DOS and the BIOS
//   web/        a terminal in a web page
//   fake/       the tests' console over a byte string (fake/console.h)
#pragma once

#include "common/charset.h"

#include <cstddef>
#include <string_view>

namespace console {

// Looks, once and before anything else, at what standard input and output are attached to.
void open();

// Makes every output visible and puts back whatever the device changed: the last call. Where
// output has failed, the input (fail_input, or a read that failed), or the keyboard has gone,
// says why in one line on standard error: the output's failure first, then the input's, then the
// keyboard's.
void close();

// Writes UTF-8 text in the console's own character set. Output may be held (where it is no
// screen, in blocks; on a POSIX terminal from the closing key to the next read of a line, see
// device::start) until flush(), the next wait for input, or close(). Once output is known to
// have failed, nothing more is written and this returns false.
bool write(std::string_view text);

// Makes everything written so far visible. False once any output has failed, or the input
// (fail_input).
bool flush();

// The input cannot go on, and that is no end of input but a failure (a line too long to hold, a
// read that failed, the terminal gone): close() says why, and flush() is false from then on.
// The first failure is the one reported.
void fail_input(const char *why);

// Blanks the visible screen and puts the cursor at its top-left; nothing where standard output
// is no screen that can be cleared.
void clear();

// Reads bytes of standard input into buf, waiting for them; returns how many, 0 at end of input,
// on an error (which is then the input's failure, as fail_input), or once output has failed. From a
// terminal at most one line comes at a time. Output is made visible first where the read has to
// wait.
std::size_t read_input(char *buf, std::size_t n);

// As read_input, but never waits: -1 where no byte and no end of input has come yet.
std::ptrdiff_t read_input_ready(char *buf, std::size_t n);

// How the console's character set writes a character in its input: each in one byte (code
// pages, DOS), or as UTF-8, one to four bytes.
using Characters = ::Characters;
Characters characters();

// True where the closing key comes from a keyboard of its own, apart from standard input.
// Where there is none, the dialogue takes the next byte of standard input as the key.
bool has_keyboard();

// Waits for one key on that keyboard, without echo and without Enter; a key that sends several
// bytes is one key. Returns ' ' for Space, another value >= 0 for any other key, -1 where the
// keyboard has gone or output has failed. Output is made visible first. Where the wait is
// stopped and resumed (job control on a terminal), `again` (the menu) is written again below
// what the shell wrote meanwhile.
int read_key(std::string_view again);

// The equation just reported, in the program's own values: the coefficients, the stored
// discriminant, and the roots shown (roots: 0 where d < 0, 1 where d == 0 with sol_a, 2 where
// d > 0). Called after the report's text, before the menu. For a console that can show more
// than text (the page draws the parabola); it changes nothing on the screen, and nothing at all
// in every other console.
void equation(double a, double b, double c, double d, int roots, double sol_a, double sol_b);

} // namespace console
