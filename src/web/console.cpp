// The console in a web page, and on pipes under a WASI runtime.
//
// In the page the terminal belongs to the page's script, which does what a terminal driver
// does: it echoes and edits the line being typed, hands over one whole line per read, ends the
// input on Ctrl-D at an empty line, and reads the closing key whole. This file only passes
// bytes across, through the few functions the module imports from "terminal"; the two waits
// (a line, the key) suspend the program while the page stays responsive. Output and the clear
// go to WASI's standard output, which the page writes to the terminal.
//
// Elsewhere (terminal.present() returns 0, as tests/web/wasi_run.mjs has it under node's WASI)
// standard input and output are WASI's descriptors 0 and 1 and the console behaves as the POSIX
// one does with no terminal: no keyboard, no clear, UTF-8 with bare line feeds.

#include "core/console.h"

#include "common/failure_line.h"
#include "common/held_output.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

#define SECONDOGRADO_IMPORT(name) __attribute__((import_module("terminal"), import_name(name)))

extern "C" {
// 1 in the page, 0 where the program runs on plain standard input and output.
SECONDOGRADO_IMPORT("present") int terminal_present();
// Waits for the next line typed (echoed and edited by the page) and copies at most n bytes of
// it into buf; the rest of a longer line is kept for the next read. 0 once the input has ended.
SECONDOGRADO_IMPORT("read_line") int terminal_read_line(char *buf, std::size_t n);
// As read_line without the wait: -1 where no byte and no end of input is there yet.
SECONDOGRADO_IMPORT("read_ready") int terminal_read_ready(char *buf, std::size_t n);
// Waits for one key: 32 for Space, another value >= 0 for any other key, -1 where it has gone.
SECONDOGRADO_IMPORT("read_key") int terminal_read_key();
}

namespace {

bool in_page = false;
// Held until a wait or the end, also in the page: one call per block, not per text.
HeldOutput held;

std::ptrdiff_t write_stdout(const char *p, std::size_t n, int &error) {
    const ssize_t w = ::write(STDOUT_FILENO, p, n);
    if (w > 0) return w;
    if (w < 0 && errno == EINTR) return HeldOutput::kTryAgain;
    error = w < 0 ? errno : 0;
    return HeldOutput::kFailed;
}

} // namespace

namespace console {

void open() {
    in_page = terminal_present() != 0;
    held.open(write_stdout, true);
}

void close() {
    held.flush();
    char line[kFailureLine];
    const std::size_t n = closing_line(
        held.failed(), held.error() ? std::strerror(held.error()) : nullptr, false, nullptr, line);
    // Standard error: the page shows it on the browser's console.
    if (n) (void)!::write(STDERR_FILENO, line, n);
}

bool write(std::string_view text) {
    return held.write(text.data(), text.size());
}

bool flush() {
    return held.flush() && !input_failure();
}

void clear() {
    // The visible screen, as the native build clears an xterm: home, then erase the display.
    if (in_page) write("\x1b[H\x1b[2J");
}

std::size_t read_input(char *buf, std::size_t n) {
    // Either read may wait, and whether it will cannot be told beforehand.
    if (!held.before_read(true)) return 0;
    if (in_page) {
        const int r = terminal_read_line(buf, n);
        return r > 0 ? static_cast<std::size_t>(r) : 0;
    }
    ssize_t r;
    do r = ::read(STDIN_FILENO, buf, n);
    while (r < 0 && errno == EINTR);
    // A read error ends the input like end of file.
    return r > 0 ? static_cast<std::size_t>(r) : 0;
}

std::ptrdiff_t read_input_ready(char *buf, std::size_t n) {
    if (!held.before_read(false)) return 0;
    if (in_page) return terminal_read_ready(buf, n);
    // WASI runtimes cannot be asked about standard input without harm (node's poll_oneoff
    // leaves a pipe non-blocking, so the next read fails), so nothing counts as there yet.
    // With no keyboard that costs nothing: the next read tells the end as well.
    return -1;
}

Characters characters() {
    // The page's terminal types UTF-8.
    return Characters::utf8;
}

bool has_keyboard() {
    return in_page;
}

int read_key(std::string_view) {
    if (!held.before_read(true)) return -1;
    return in_page ? terminal_read_key() : -1;
}

} // namespace console
