/*
 * Gathers the tail of the current terminal row through follow, so that write_again can write it
 * after a carriage return.
 */
#include "posix_row.h"

#include <cstring>
#include <unistd.h>

namespace {

// Prompts are short; only the last kRow bytes of a longer row are kept.
constexpr std::size_t kRow = 255;
char text[kRow];
std::size_t row_length = 0;
bool typed = false;

} // namespace

namespace posix::row {

void keep(bool typed_at_terminal) {
    typed = typed_at_terminal;
}

bool kept() {
    return typed;
}

void follow(const char *p, std::size_t n) {
    const char *end = p + n;
    // Leaves p just past the last line end: of "ab\ncd" only "cd" is appended.
    for (const char *q = p; q != end; ++q)
        if (*q == '\n' || *q == '\r') p = q + 1, row_length = 0;
    n = static_cast<std::size_t>(end - p);
    if (n >= kRow) {
        p = end - kRow;
        n = kRow;
        row_length = 0;
    } else if (row_length + n > kRow) {
        // With 250 bytes held and 10 new, drop is 5: the oldest five go and 245 move to the front.
        const std::size_t drop = row_length + n - kRow;
        std::memmove(text, text + drop, row_length - drop);
        row_length -= drop;
    }
    std::memcpy(text + row_length, p, n);
    row_length += n;
}

void clear() {
    row_length = 0;
}

void write_again() {
    // follow gathers the row even while this is false.
    if (!typed) return;
    (void)!::write(STDOUT_FILENO, "\r", 1);
    (void)!::write(STDOUT_FILENO, text, row_length);
}

} // namespace posix::row
