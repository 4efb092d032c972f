// Keys typed ahead with the terminal's line editing off, edited as its line editing would have.
#include "posix/typed_ahead.h"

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
const typed_ahead::Editing usual{0x7f, 0x15, 0x04, true};

class TypedAheadEdit : public ::testing::TestWithParam<Case> {};

TEST_P(TypedAheadEdit, AsTheTerminalEdits) {
    const Case &c = GetParam();
    std::string text = c.typed;
    typed_ahead::Editing e = usual;
    e.utf8 = c.utf8;
    const typed_ahead::Edited got = typed_ahead::edit(text.data(), text.size(), e);
    EXPECT_EQ(text.substr(0, got.size), c.kept);
    EXPECT_EQ(got.ended, c.ended);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, TypedAheadEdit,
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

TEST(TypedAheadEcho, ControlCharactersAsCaretAndLetter) {
    char out[2];
    EXPECT_EQ(typed_ahead::echo('5', out), 1u);
    EXPECT_EQ(std::string(out, 1), "5");
    EXPECT_EQ(typed_ahead::echo('\n', out), 1u);
    EXPECT_EQ(typed_ahead::echo('\x01', out), 2u);
    EXPECT_EQ(std::string(out, 2), "^A");
    EXPECT_EQ(typed_ahead::echo('\x7f', out), 2u);
    EXPECT_EQ(std::string(out, 2), "^?");
}

} // namespace
