// The whole dialogue over the fake console: what it writes, how often it clears, how it ends.
#include "console_fake.h"
#include "dialogue.h"
#include "dialogue_texts.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using namespace texts;

struct Session {
    const char *name;
    bool terminal;
    std::string input;  // typed lines and, on a terminal, the closing keys among them
    std::string output; // everything written
    std::size_t clears;
    int status;
};

void PrintTo(const Session &s, std::ostream *os) {
    *os << s.name;
}

class Dialogue : public ::testing::TestWithParam<Session> {};

TEST_P(Dialogue, WritesAndEnds) {
    const Session &s = GetParam();
    console_fake::load(s.input, s.terminal);
    EXPECT_EQ(dialogue(), s.status);
    EXPECT_EQ(console_fake::output(), s.output);
    EXPECT_EQ(console_fake::clears(), s.clears);
}

const std::string worked = banner + "a:b:c:" + two_roots + menu;

INSTANTIATE_TEST_SUITE_P(
    Sessions, Dialogue,
    ::testing::Values(
        Session{"WorkedExampleThenEscape", true, "1\n-3\n2\n\x1b", worked, 1, 0},
        Session{"SpaceStartsAnotherPass", true, "1\n-3\n2\n 1\n2\n1\nq",
                worked + banner + "a:b:c:" + repeated_root + menu, 2, 0},
        // The key is read apart from the line input: the rest of 2.5e1 is the next pass's a.
        Session{"PendingCharactersCarryOver", true, "1\n-3\n2.5e1\n 2\n1\nx",
                banner + "a:b:c:d=-1.000000\nd<0 -> Sol.complesse" + menu + banner +
                    "a:b:c:" + repeated_root + menu,
                2, 0},
        Session{"AAskedAgainUntilNotZero", true, "0\nx\n\n-0\n1\n2\n1\n\r",
                banner + "a:a:a:a:a:b:c:" + repeated_root + menu, 1, 0},
        Session{"ComplexRootsInExtendedPrecision", true, "5\n1\n.05\n\x1b",
                banner + "a:b:c:d=0.000000\n" + d_neg + menu, 1, 0},
        // End of input at a prompt: a fresh line, status 0, no half-entered equation solved.
        Session{"EndOfInputAtA", true, "", banner + "a:\n", 1, 0},
        Session{"EndOfInputAtC", false, "1\n-3\n", banner + "a:b:c:\n", 1, 0},
        // Once the input has ended the key is not awaited: the end counts as another key.
        Session{"EndOfInputBeforeTheKey", false, "1\n-3\n2\n", worked, 1, 0},
        // Through a pipe the key is the byte after the line taken last.
        Session{"PipeKeyAfterTheLine", false, "1\n-3\n2\n 1\n2\n1\n",
                worked + banner + "a:b:c:" + repeated_root + menu, 2, 0},
        Session{"PipeCarriageReturnLineFeed", false, "1\r\n-3\r\n2\r\n", worked, 1, 0}));

TEST(Dialogue, OutputThatFailsEndsWithStatusOne) {
    // A full disk after the banner: the prompt cannot be shown, so nothing waits for input.
    console_fake::load("1\n-3\n2\n", false);
    console_fake::fail_output_after(banner.size());
    EXPECT_EQ(dialogue(), 1);
    EXPECT_EQ(console_fake::output(), banner);
}

TEST(Dialogue, OutputThatFailsInTheReportEndsWithStatusOne) {
    console_fake::load("1\n-3\n2\n ", true);
    console_fake::fail_output_after(banner.size() + 8);
    EXPECT_EQ(dialogue(), 1);
}

} // namespace
