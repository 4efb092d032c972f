// The whole dialogue over the fake console: what it writes, how often it clears, how it ends,
// also when the console fails it (the keyboard gone, the output gone).
#include "core/console.h"
#include "core/dialogue.h"
#include "dialogue_texts.h"
#include "fake/device.h"

#include <gtest/gtest.h>
#include <limits>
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
    // Every write fails after this many bytes of output, as on a full disk.
    std::size_t output_room = std::numeric_limits<std::size_t>::max();
    std::string said = ""; // on standard error at the end
    // Reads fail with this reason once the input is used up, where it is no end of input.
    const char *read_error = nullptr;
};

constexpr std::size_t kRoom = std::numeric_limits<std::size_t>::max();

void PrintTo(const Session &s, std::ostream *os) {
    *os << s.name;
}

class Dialogue : public ::testing::TestWithParam<Session> {};

TEST_P(Dialogue, WritesAndEnds) {
    const Session &s = GetParam();
    console_fake::load(s.input, s.terminal);
    console_fake::fail_output_after(s.output_room);
    console_fake::fail_input_at_end(s.read_error);
    console::open();
    EXPECT_EQ(dialogue(), s.status);
    console::close();
    EXPECT_EQ(console_fake::output(), s.output);
    EXPECT_EQ(console_fake::clears(), s.clears);
    EXPECT_EQ(console_fake::error_output(), s.said);
}

const std::string key_gone = "secondogrado: cannot read the key: the terminal has gone\n";
const std::string disk_full = "secondogrado: cannot write the output: No space left on device\n";

const std::string before_menu = banner + "a:b:c:" + two_roots;
const std::string worked = before_menu + menu;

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
        Session{"PipeCarriageReturnLineFeed", false, "1\r\n-3\r\n2\r\n", worked, 1, 0},
        // On the fake terminal the keyboard is gone once its bytes are used up: the terminal
        // closed while the key was awaited. The dialogue could not go on, which is a failure.
        Session{"KeyboardGoneAtTheKey", true, "1\n-3\n2\n", worked, 1, 1, kRoom, key_gone},
        // A read that fails is no end of input: the run ends there with status 1 and the
        // reason, on every console alike; the output so far stays as it is.
        Session{"ReadFailsAtB", false, "1\n", banner + "a:b:", 1, 1, kRoom,
                "secondogrado: cannot read the input: Is a directory\n", "Is a directory"},
        Session{"ReadFailsAtTheFirstPrompt", true, "", banner + "a:", 1, 1, kRoom,
                "secondogrado: cannot read the input: Input/output error\n", "Input/output error"},
        // Output that cannot be written ends the run with status 1 at once, and nothing waits
        // for input after it. A full disk after the banner: the prompt is not shown.
        Session{"OutputFailsAtThePrompt", false, "1\n-3\n2\n", banner, 1, 1, banner.size(),
                disk_full},
        // In the report: the rest of the report and the menu are not written, no key is awaited.
        Session{"OutputFailsInTheReport", true, "1\n-3\n2\n ", banner + "a:b:c:", 1, 1,
                banner.size() + 8, disk_full},
        // In the menu: no key is awaited (the keyboard would give Space and a second pass).
        Session{"OutputFailsInTheMenu", true, "1\n-3\n2\n 1\n2\n1\nq", before_menu, 1, 1,
                before_menu.size() + 2, disk_full}));

// Each pass hands the console its equation in the program's own values, once the report's text
// is written and before the menu: the roots as computed, not as shown with six decimals.
TEST(Dialogue, HandsOverEachEquationAfterItsReport) {
    console_fake::load("1\n-3\n2\n 1\n2\n1\n 1\n0\n1\n 3\n1\n0\nq", true);
    console::open();
    EXPECT_EQ(dialogue(), 0);
    const std::vector<console_fake::Equation> &got = console_fake::equations();
    ASSERT_EQ(got.size(), 4u);
    const std::string &out = console_fake::output();
    const std::size_t first_menu = out.find(menu);
    EXPECT_EQ(got[0].written, first_menu);
    const struct {
        double a, b, c, d;
        int roots;
        double sol_a, sol_b;
    } want[] = {
        {1, -3, 2, 1, 2, 1, 2},
        {1, 2, 1, 0, 1, -1, -1},
        {1, 0, 1, -4, 0, 0, 0},
        {3, 1, 0, 1, 2, -1.0 / 3, 0},
    };
    for (std::size_t i = 0; i < got.size(); i++) {
        EXPECT_EQ(got[i].a, want[i].a) << i;
        EXPECT_EQ(got[i].b, want[i].b) << i;
        EXPECT_EQ(got[i].c, want[i].c) << i;
        EXPECT_EQ(got[i].d, want[i].d) << i;
        EXPECT_EQ(got[i].roots, want[i].roots) << i;
        EXPECT_EQ(got[i].sol_a, want[i].sol_a) << i;
        EXPECT_EQ(got[i].sol_b, want[i].sol_b) << i;
        // Before the menu of its own pass: the report's text is all there.
        EXPECT_EQ(out.compare(got[i].written, menu.size(), menu), 0) << i;
    }
}

} // namespace
