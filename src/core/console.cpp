// The console's rules, the same on every platform, over the platform's device (device.h).

#include "core/console.h"

#include "core/device.h"
#include "core/failure_line.h"

namespace {

device::Setup setup;
HeldOutput held;
const char *input_failure = nullptr; // the input's first failure, kept for close()
bool keyboard_gone = false;

// Where the device writes what is held from a thread of its own (the Windows control handler),
// the held output is used under its lock.
struct Locked {
    Locked() {
        if (setup.lock) setup.lock();
    }
    ~Locked() {
        if (setup.unlock) setup.unlock();
    }
    Locked(const Locked &) = delete;
    Locked &operator=(const Locked &) = delete;
};

bool before_read(bool would_wait) {
    const Locked lock;
    return held.before_read(would_wait);
}

// The read's failure is the input's; a read cut short by failed output reads nothing.
std::ptrdiff_t read(char *buf, std::size_t n, bool wait) {
    if (n == 0) return 0;
    const char *failure = nullptr;
    const std::ptrdiff_t k = device::read(buf, n, wait, failure);
    if (failure) console::fail_input(failure);
    return k;
}

} // namespace

namespace console {

void open() {
    setup = device::open();
    input_failure = nullptr;
    keyboard_gone = false;
    held.open(setup.write, !setup.screen, setup.after_write);
    device::start(held);
}

void close() {
    {
        const Locked lock;
        held.flush();
    }
    device::restore();
    char line[kFailureLine];
    std::size_t n = 0;
    if (held.failed())
        n = failure_line(Cannot::write_output,
                         held.error() ? device::reason(held.error()) : nullptr, line);
    else if (input_failure)
        n = failure_line(Cannot::read_input, input_failure, line);
    else if (keyboard_gone)
        n = failure_line(Cannot::read_key, setup.keyboard_gone, line);
    if (n) device::write_error(line, n);
}

bool write(std::string_view text) {
    const Locked lock;
    if (held.failed()) return false;
    device::write(text);
    return !held.failed();
}

bool flush() {
    const Locked lock;
    return held.flush() && !input_failure;
}

void fail_input(const char *why) {
    if (!input_failure) input_failure = why;
}

void clear() {
    const Locked lock;
    if (!held.failed()) device::clear();
}

std::size_t read_input(char *buf, std::size_t n) {
    // Only a wait needs the output visible; a file or a pipe with bytes in it is read at once.
    if (!before_read(device::input_waits())) return 0;
    const std::ptrdiff_t k = read(buf, n, true);
    return k > 0 ? static_cast<std::size_t>(k) : 0;
}

std::ptrdiff_t read_input_ready(char *buf, std::size_t n) {
    if (!before_read(false)) return 0;
    return read(buf, n, false);
}

Characters characters() {
    return setup.charset == Charset::utf8 ? Characters::utf8 : Characters::bytes;
}

bool has_keyboard() {
    return setup.keyboard;
}

int read_key(std::string_view again) {
    // The menu is on the screen before the wait, or there is no point in waiting.
    if (!before_read(true)) return -1;
    const int key = device::read_key(again);
    if (key < 0) keyboard_gone = true;
    return key;
}

void equation(double a, double b, double c, double d, int roots, double sol_a, double sol_b) {
    device::equation(a, b, c, d, roots, sol_a, sol_b);
}

} // namespace console
