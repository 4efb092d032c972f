// The tests' device: standard input is a byte string given beforehand, output is kept.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace console_fake {

// The next run (from console::open() on) reads these bytes, which must outlive it. As a
// terminal, the bytes are what a person types, in order: reads hand over one line at a time, and
// a closing key is the next byte after the lines handed over. As a pipe with no terminal, reads
// are as large as asked and there is no keyboard. Clears the output, the count of clears, what
// was said on standard error and any output failure.
void load(std::string_view input, bool terminal);

// After `bytes` bytes of output, every write fails, as on a full disk.
void fail_output_after(std::size_t bytes);

// Reads of standard input fail with this reason once the input given is used up, as a read
// error would; null (the default) is its end.
void fail_input_at_end(const char *why);

// What has been written since load(), how many times the screen was cleared, and what was said
// on standard error.
const std::string &output();
std::size_t clears();
const std::string &error_output();

// Whether a key was awaited after the last byte, as when the terminal has gone.
bool keyboard_gone();

// An equation handed to console::equation(), with how much output had been written then.
struct Equation {
    double a, b, c, d;
    int roots;
    double sol_a, sol_b;
    std::size_t written;
};

// The equations handed over since load(), in order.
const std::vector<Equation> &equations();

} // namespace console_fake
