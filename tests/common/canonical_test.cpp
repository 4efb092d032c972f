// Text that came without a console's line editing (keys typed ahead at a terminal) or with an
// end-of-file character in it (the Windows and DOS consoles' Ctrl-Z), edited as canonical input.
#include "common/canonical.h"

#include <gtest/gtest.h>
#include <string>

namespace {

struct Case {
    const char *name;
    std::string typed;
    std::string kept;
    bool ended;
    bool utf8 = true;
};

void PrintTo(const Case &c, std::ostream *os) {
    *os << c.name;
}

// The usual settings: Backspace sends DEL, Ctrl-U kills, Ctrl-D ends.
const canonical::Editing usual{0x7f, 0x15, 0x17, 0x04, true};

class CanonicalEdit : public ::testing::TestWithParam<Case> {};

TEST_P(CanonicalEdit, AsTheTerminalEdits) {
    const Case &c = GetParam();
    std::string text = c.typed;
    canonical::Editing e = usual;
    e.utf8 = c.utf8;
    const canonical::Edited got = canonical::edit(text.data(), text.size(), e);
    EXPECT_EQ(text.substr(0, got.size), c.kept);
    EXPECT_EQ(got.ended, c.ended);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, CanonicalEdit,
    ::testing::Values(Case{"Plain", "1\n-3", "1\n-3", false},
                      Case{"EraseTheLastCharacter", "19\x7f", "1", false},
                      // Erase never reaches back over a line that has been ended.
                      Case{"EraseStopsAtTheLineStart",
                           "1\n\x7f\x7f"
                           "2",
                           "1\n2", false},
                      Case{"EraseAWholeUtf8Character", "1\xc2\xb0\x7f", "1", false},
                      Case{"EraseOneByteWithoutUtf8", "1\xc2\xb0\x7f", "1\xc2", false, false},
                      Case{"KillTheLine", "1\n77\x15-3\n", "1\n-3\n", false},
                      Case{"EraseTheWordBefore", "1 23 \x17-3\n", "1 -3\n", false},
                      Case{"EraseTheWordStopsAtTheLineStart", "1\n23\x17\x17-3", "1\n-3", false},
                      Case{"EndOfInputAtALineStart",
                           "1\n\x04"
                           "2\n",
                           "1\n", true},
                      // Within a line it hands over what is typed so far: no erase reaches
                      // back over that, and a second one is the end.
                      Case{"EndOfFileWithinALine",
                           "1\x04"
                           "2\n",
                           "12\n", false},
                      Case{"EraseStopsAtEndOfFileWithinALine",
                           "12\x04\x7f"
                           "3\n",
                           "123\n", false},
                      Case{"EndOfFileTwiceWithinALine",
                           "12\x04\x04"
                           "3\n",
                           "12", true},
                      Case{"NothingTyped", "", "", false}),
    [](const auto &test) { return std::string(test.param.name); });

// The Windows and DOS consoles hand over a line with Ctrl-Z where it was typed, and edit
// nothing else: before the Enter, Ctrl-Z within a line is a hand-over, at its start the end.
TEST(CanonicalEdit, CtrlZInAConsoleLine) {
    const canonical::Editing console = canonical::ctrl_z_only(true);
    const struct {
        std::string line, kept;
        bool ended;
    } cases[] = {
        {"12\x1a"
         "3\r\n",
         "123\r\n", false},
        {"2\x1a\r\n", "2\r\n", false},
        {"2\x1a\x1a\r\n", "2", true},
        {"\x1a\r\n", "", true},
        {"\x7f\r\n", "\x7f\r\n", false},
    };
    for (const auto &c : cases) {
        std::string text = c.line;
        const canonical::Edited got = canonical::edit(text.data(), text.size(), console);
        EXPECT_EQ(text.substr(0, got.size), c.kept) << c.line;
        EXPECT_EQ(got.ended, c.ended) << c.line;
    }
}

TEST(TerminalEcho, ControlCharactersAsCaretAndLetter) {
    char out[2];
    EXPECT_EQ(canonical::echo('5', out), 1u);
    EXPECT_EQ(std::string(out, 1), "5");
    EXPECT_EQ(canonical::echo('\n', out), 1u);
    EXPECT_EQ(canonical::echo('\x01', out), 2u);
    EXPECT_EQ(std::string(out, 2), "^A");
    EXPECT_EQ(canonical::echo('\x7f', out), 2u);
    EXPECT_EQ(std::string(out, 2), "^?");
}

} // namespace
