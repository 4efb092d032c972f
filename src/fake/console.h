// The tests' console: standard input is a byte string given beforehand, output is kept.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace console_fake {

// The next run reads these bytes, which must outlive it. As a terminal, the bytes are what a
// person types, in order: reads hand over one line at a time, and a closing key is the next byte
// after the lines handed over. As a pipe with no terminal, reads are as large as asked and there
// is no keyboard. Clears the output, the count of clears and any output failure.
void load(std::string_view input, bool terminal);

// After `bytes` bytes of output, every write fails, as on a full disk.
void fail_output_after(std::size_t bytes);

// What has been written since load(), and how many times the screen was cleared.
const std::string &output();
std::size_t clears();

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

// Why the dialogue said its input could not go on (console::fail_input), or null.
const char *input_failure();

} // namespace console_fake
