// The device in a web page, and on pipes under a WASI runtime.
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

#include "core/device.h"

#include "common/utf8.h"

#include <algorithm>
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
// The terminal's width in columns, fixed for the run.
SECONDOGRADO_IMPORT("columns") int terminal_columns();
// The equation just reported, for the page's graph.
SECONDOGRADO_IMPORT("equation")
void terminal_equation(double a, double b, double c, double d, int roots, double sol_a,
                       double sol_b);
}

namespace {

bool in_page = false;
// Held until a wait or the end, also in the page: one call per block, not per text.
HeldOutput *held = nullptr;

// Where the page's terminal is narrower than a line, a word that would not fit in what is left
// of the row starts the next one: the rest of the row is filled with blanks, so the terminal
// wraps there itself and keeps the line one line. The texts are unchanged, and off the page
// nothing is added.
std::size_t width = 0;  // the terminal's columns; 0 off the page
std::size_t column = 0; // where the next character goes; width once a row is full
bool mid_line = false;  // the last read handed over a piece of a line, not its end

// The page echoes a line whole, up to its Enter, before the line's first piece is read: only
// then is the cursor back at column 0.
void took(const char *buf, int n) {
    if (n <= 0) return;
    if (!mid_line) column = 0;
    mid_line = buf[n - 1] != '\n';
}

bool write_wrapped(std::string_view text) {
    std::size_t done = 0;
    for (std::size_t i = 0; i < text.size();) {
        const char ch = text[i];
        if (ch == '\n' || ch == '\x1b') {
            // A line feed and the clear (the only sequence written) both start at column 0.
            column = 0;
            i++;
            if (ch == '\x1b') i = std::min(text.find('J', i), text.size() - 1) + 1;
            continue;
        }
        if (ch == ' ') {
            column = column >= width ? 1 : column + 1;
            i++;
            continue;
        }
        // A word: its columns are its characters, the bytes that do not continue UTF-8 ones.
        std::size_t end = i;
        std::size_t cols = 0;
        while (end < text.size() && text[end] != ' ' && text[end] != '\n' && text[end] != '\x1b') {
            if (!utf8::continues(static_cast<unsigned char>(text[end]))) cols++;
            end++;
        }
        if (column > 0 && column < width && column + cols > width && cols <= width) {
            if (!held->write(text.data() + done, i - done)) return false;
            static constexpr char blanks[] = "                                ";
            for (std::size_t left = width - column; left > 0;) {
                const std::size_t n = std::min(left, sizeof blanks - 1);
                if (!held->write(blanks, n)) return false;
                left -= n;
            }
            done = i;
            column = width;
        }
        for (std::size_t k = 0; k < cols; k++) column = column >= width ? 1 : column + 1;
        i = end;
    }
    return held->write(text.data() + done, text.size() - done);
}

std::ptrdiff_t write_stdout(const char *p, std::size_t n, int &error) {
    const ssize_t w = ::write(STDOUT_FILENO, p, n);
    if (w > 0) return w;
    if (w < 0 && errno == EINTR) return HeldOutput::kTryAgain;
    error = w < 0 ? errno : 0;
    return HeldOutput::kFailed;
}

} // namespace

namespace device {

Setup open() {
    in_page = terminal_present() != 0;
    if (in_page) width = static_cast<std::size_t>(terminal_columns());
    Setup s;
    s.write = write_stdout;
    // Held until a wait or the end, also in the page: one call per block, not per text.
    s.screen = false;
    // The page's terminal types UTF-8.
    s.charset = Charset::utf8;
    s.keyboard = in_page;
    return s;
}

void start(HeldOutput &out) {
    held = &out;
}

void restore() {}

void write(std::string_view text) {
    if (width > 0)
        write_wrapped(text);
    else
        held->write(text.data(), text.size());
}

void clear() {
    // The visible screen, as the native build clears an xterm: home, then erase the display.
    if (in_page) write("\x1b[H\x1b[2J");
}

bool input_waits() {
    // Either read may wait, and whether it will cannot be told beforehand.
    return true;
}

std::ptrdiff_t read(char *buf, std::size_t n, bool wait, const char *&failure) {
    if (in_page) {
        const int r = wait ? terminal_read_line(buf, n) : terminal_read_ready(buf, n);
        took(buf, r);
        return wait && r < 0 ? 0 : r;
    }
    // WASI runtimes cannot be asked about standard input without harm (node's poll_oneoff
    // leaves a pipe non-blocking, so the next read fails), so nothing counts as there yet.
    // With no keyboard that costs nothing: the next read tells the end as well.
    if (!wait) return -1;
    ssize_t r;
    do r = ::read(STDIN_FILENO, buf, n);
    while (r < 0 && errno == EINTR);
    if (r < 0) failure = std::strerror(errno);
    return r > 0 ? r : 0;
}

int read_key(std::string_view) {
    return in_page ? terminal_read_key() : -1;
}

const char *reason(int error) {
    return std::strerror(error);
}

void write_error(const char *line, std::size_t n) {
    // Standard error: the page shows it on the browser's console.
    (void)!::write(STDERR_FILENO, line, n);
}

void equation(double a, double b, double c, double d, int roots, double sol_a, double sol_b) {
    if (in_page) terminal_equation(a, b, c, d, roots, sol_a, sol_b);
}

} // namespace device
