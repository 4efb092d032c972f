#include "fake/device.h"

#include "core/device.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

std::string_view input;
bool terminal = false;
std::string written, said;
std::size_t cleared = 0;
bool key_after_the_end = false;
const char *input_error = nullptr;
std::size_t output_room = std::numeric_limits<std::size_t>::max();
HeldOutput *held = nullptr;
std::vector<console_fake::Equation> handed;

// A text that does not fit in the room left fails whole, as on a full disk.
std::ptrdiff_t write_kept(const char *p, std::size_t n, int &error) {
    if (n > output_room - written.size()) {
        error = 28;
        return HeldOutput::kFailed;
    }
    written.append(p, n);
    return static_cast<std::ptrdiff_t>(n);
}

// A canonical-mode terminal hands over at most this much of a line at once.
constexpr std::size_t kTerminalLine = 4096;

} // namespace

namespace console_fake {

void load(std::string_view in, bool as_terminal) {
    input = in;
    terminal = as_terminal;
    written.clear();
    said.clear();
    handed.clear();
    cleared = 0;
    key_after_the_end = false;
    input_error = nullptr;
    output_room = std::numeric_limits<std::size_t>::max();
}

const std::vector<Equation> &equations() {
    return handed;
}

void fail_output_after(std::size_t bytes) {
    output_room = bytes;
}

void fail_input_at_end(const char *why) {
    input_error = why;
}

const std::string &output() {
    return written;
}

std::size_t clears() {
    return cleared;
}

const std::string &error_output() {
    return said;
}

bool keyboard_gone() {
    return key_after_the_end;
}

} // namespace console_fake

namespace device {

Setup open() {
    Setup s;
    // Written as it comes, as on a screen; the rules of a failure are the real consoles'.
    s.write = write_kept;
    s.screen = true;
    // UTF-8, as a terminal in every UTF-8 locale.
    s.charset = Charset::utf8;
    s.keyboard = terminal;
    s.keyboard_gone = "the terminal has gone";
    return s;
}

void start(HeldOutput &out) {
    held = &out;
}

void restore() {}

void write(std::string_view text) {
    held->write(text.data(), text.size());
}

void clear() {
    ++cleared;
}

bool input_waits() {
    return terminal;
}

std::ptrdiff_t read(char *buf, std::size_t n, bool wait, const char *&failure) {
    // A person at a terminal types only when asked, so a terminal has nothing ready.
    if (!wait && terminal) return -1;
    std::size_t k = std::min(n, input.size());
    if (terminal) {
        k = std::min(k, kTerminalLine);
        const auto *lf = static_cast<const char *>(std::memchr(input.data(), '\n', k));
        if (lf) k = static_cast<std::size_t>(lf - input.data()) + 1;
    }
    if (k == 0) failure = input_error;
    std::memcpy(buf, input.data(), k);
    input.remove_prefix(k);
    return static_cast<std::ptrdiff_t>(k);
}

int read_key(std::string_view) {
    if (input.empty()) {
        key_after_the_end = true;
        return -1;
    }
    const int key = static_cast<unsigned char>(input.front());
    input.remove_prefix(1);
    return key;
}

const char *reason(int error) {
    return error == 28 ? "No space left on device" : nullptr;
}

void write_error(const char *line, std::size_t n) {
    said.append(line, n);
}

void equation(double a, double b, double c, double d, int roots, double sol_a, double sol_b) {
    handed.push_back({a, b, c, d, roots, sol_a, sol_b, written.size()});
}

} // namespace device
