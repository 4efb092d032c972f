// The clear sequence of a terminal type, from the system's terminfo database.
#include "posix/terminfo_clear.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>

namespace {

TEST(TerminfoClear, SequenceOfEachType) {
    const struct {
        const char *term;
        const char *clear;
    } table[] = {
        {"xterm", "\x1b[H\x1b[2J"},
        {"xterm-256color", "\x1b[H\x1b[2J"},
        {"linux", "\x1b[H\x1b[J"},
        // vt100's entry asks for padding, which is left out.
        {"vt100", "\x1b[H\x1b[J"},
        // No sequence: the type cannot clear, is unknown or unset, or names a path.
        {"dumb", ""},
        {"no-such-terminal-type", ""},
        {"", ""},
        {"../../etc/passwd", ""},
        {".hidden", ""},
    };
    char out[kClearMax];
    for (const auto &row : table)
        EXPECT_EQ(std::string(out, clear_sequence(row.term, out)), row.clear) << row.term;
    EXPECT_EQ(clear_sequence(nullptr, out), 0u);
}

std::string stripped(std::string_view capability) {
    std::string out(capability.size(), '\0');
    out.resize(without_padding(capability, out.data()));
    return out;
}

TEST(TerminfoClear, PaddingLeftOut) {
    EXPECT_EQ(stripped("\x1b[H$<2>\x1b[J$<50/*>"), "\x1b[H\x1b[J");
    EXPECT_EQ(stripped("a$b"), "a$b");
    EXPECT_EQ(stripped("a$<5"), "a");
}

} // namespace
