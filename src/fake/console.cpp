#include "fake/console.h"

#include "common/failure_line.h"
#include "common/held_output.h"
#include "core/console.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

std::string_view input;
bool terminal = false;
std::string written;
std::size_t cleared = 0;
bool key_after_the_end = false;
std::size_t output_room = std::numeric_limits<std::size_t>::max();
// Written as it comes, as on a screen; the rules of a failure are the real consoles'.
HeldOutput held;

// A text that does not fit in the room left fails whole, as on a full disk.
std::ptrdiff_t write_kept(const char *p, std::size_t n, int &) {
    if (n > output_room - written.size()) return HeldOutput::kFailed;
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
    cleared = 0;
    key_after_the_end = false;
    output_room = std::numeric_limits<std::size_t>::max();
    forget_input_failure();
    held.open(write_kept, false);
}

const char *input_failure() {
    return ::input_failure();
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
    return held.write(text.data(), text.size());
}

bool flush() {
    return held.flush() && !::input_failure();
}

void clear() {
    ++cleared;
}

std::size_t read_input(char *buf, std::size_t n) {
    if (!held.before_read(false)) return 0;
    std::size_t k = std::min(n, input.size());
    if (terminal) {
        k = std::min(k, kTerminalLine);
        const auto *lf = static_cast<const char *>(std::memchr(input.data(), '\n', k));
        if (lf) k = static_cast<std::size_t>(lf - input.data()) + 1;
    }
    std::memcpy(buf, input.data(), k);
    input.remove_prefix(k);
    return k;
}

std::ptrdiff_t read_input_ready(char *buf, std::size_t n) {
    // A person at a terminal types only when asked, so a terminal has nothing ready.
    if (terminal) return -1;
    return static_cast<std::ptrdiff_t>(read_input(buf, n));
}

Characters characters() {
    // UTF-8, as a terminal in every UTF-8 locale.
    return Characters::utf8;
}

bool has_keyboard() {
    return terminal;
}

int read_key(std::string_view) {
    if (!held.before_read(true)) return -1;
    if (input.empty()) {
        key_after_the_end = true;
        return -1;
    }
    const int key = static_cast<unsigned char>(input.front());
    input.remove_prefix(1);
    return key;
}

} // namespace console
