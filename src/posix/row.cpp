#include "posix/row.h"

#include <cstring>
#include <unistd.h>

namespace {

// Prompts are short; only the last kRow bytes of a longer row are kept.
constexpr std::size_t kRow = 255;
char text[kRow];
std::size_t row_length = 0;
bool rewrite = false; // the dialogue is typed at the terminal, so the row is written again

char for_the_key[256];
std::size_t for_the_key_length = 0;

} // namespace

namespace posix::row {

void rewrite_on_resume(bool typed_at_terminal) {
    rewrite = typed_at_terminal;
}

bool rewrites_on_resume() {
    return rewrite;
}

void follow(const char *p, std::size_t n) {
    const char *end = p + n;
    for (const char *q = p; q != end; ++q)
        if (*q == '\n' || *q == '\r') p = q + 1, row_length = 0;
    n = static_cast<std::size_t>(end - p);
    if (n >= kRow) {
        p = end - kRow;
        n = kRow;
        row_length = 0;
    } else if (row_length + n > kRow) {
        const std::size_t drop = row_length + n - kRow;
        std::memmove(text, text + drop, row_length - drop);
        row_length -= drop;
    }
    std::memcpy(text + row_length, p, n);
    row_length += n;
}

std::string_view current() {
    return {text, row_length};
}

void clear() {
    row_length = 0;
}

void write_again() {
    if (!rewrite) return;
    (void)!::write(STDOUT_FILENO, "\r", 1);
    (void)!::write(STDOUT_FILENO, text, row_length);
}

void keep_for_the_key(const char *p, std::size_t n) {
    for_the_key_length = n < sizeof for_the_key ? n : sizeof for_the_key;
    std::memcpy(for_the_key, p, for_the_key_length);
}

void write_again_for_the_key() {
    (void)!::write(STDOUT_FILENO, for_the_key, for_the_key_length);
}

} // namespace posix::row
