/*
 * An in-memory console: load() sets the input and resets the recorded state, the console functions
 * consume that input and collect the output, and the console_fake functions report what happened.
 * Lines and keys are taken from the same input, in the order they are asked for.
 */
#include "console_fake.h"

#include "console.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// A view, not a copy: the text passed to load() must stay alive while it is being read.
std::string_view input;
bool terminal = false;
std::string written;
std::size_t cleared = 0;
bool key_after_the_end = false;
std::size_t output_room = std::numeric_limits<std::size_t>::max();
bool output_failed = false;

// A canonical-mode terminal hands over at most this much of a line at once.
constexpr std::size_t kTerminalLine = 4096;

} // namespace

namespace console_fake {

void load(std::string_view in, bool as_terminal) {
    input = in;
    terminal = as_terminal;
    written.clear();
    cleared = 0;
    key_after_the_end = false;
    output_room = std::numeric_limits<std::size_t>::max();
    output_failed = false;
}

void fail_output_after(std::size_t bytes) {
    output_room = bytes;
}

const std::string &output() {
    return written;
}

std::size_t clears() {
    return cleared;
}

bool keyboard_gone() {
    return key_after_the_end;
}

} // namespace console_fake

namespace console {

void open() {}

void close() {}

bool write(std::string_view text) {
    // A text that does not fit is refused whole: with room for 10 bytes and 8 written, a text of 3
    // adds nothing. The failure then lasts until load().
    if (output_failed || text.size() > output_room - written.size()) {
        output_failed = true;
        return false;
    }
    written.append(text);
    return true;
}

bool flush() {
    return !output_failed;
}

void clear() {
    ++cleared;
}

std::size_t read_input(char *buf, std::size_t n) {
    std::size_t k = std::min(n, input.size());
    if (terminal) {
        k = std::min(k, kTerminalLine);
        const auto *lf = static_cast<const char *>(std::memchr(input.data(), '\n', k));
        // The line feed is included, so "2\n3\n" is handed over as "2\n" and then "3\n".
        if (lf) k = static_cast<std::size_t>(lf - input.data()) + 1;
    }
    std::memcpy(buf, input.data(), k);
    input.remove_prefix(k);
    return k;
}

std::ptrdiff_t read_input_ready(char *buf, std::size_t n) {
    // A person at a terminal types only when asked, so a terminal has nothing ready.
    if (terminal) return -1;
    // 0 here means the input has ended, unlike the -1 for nothing ready.
    return static_cast<std::ptrdiff_t>(read_input(buf, n));
}

bool has_keyboard() {
    return terminal;
}

int read_key() {
    if (input.empty()) {
        key_after_the_end = true;
        return -1;
    }
    // Through unsigned char, a byte 0xFF is 255 and cannot be mistaken for the -1 of an ended
    // input.
    const int key = static_cast<unsigned char>(input.front());
    input.remove_prefix(1);
    return key;
}

} // namespace console
