// The line typed at a prompt, edited by the program itself on a terminal that can move its
// cursor: arrows, Home and End, Delete, the lines typed before, pastes shown after their
// prompts, and every other key sequence ignored, checked on the screen a person sees.
#include "dialogue_screens.h"
#include "screen.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using e2e::Exit;
using e2e::Screen;
namespace key = e2e::key;
using namespace e2e::dialogue;

const std::string prog = SECONDOGRADO;

// Keys typed at a: with b = 0 and c = -1 after them, so d = 4a tells the value a took.
struct Edit {
    std::string name;
    std::string keys; // at a:, Enter included
    std::string row;  // row 5 afterwards
    std::string d;    // row 8
};

void PrintTo(const Edit &e, std::ostream *os) {
    *os << e.name;
}

class EditedAtA : public ::testing::TestWithParam<Edit> {};

TEST_P(EditedAtA, ScreenAndValueAgree) {
    const Edit &e = GetParam();
    Screen s({prog});
    ASSERT_TRUE(answer(s, 5, "a:", e.keys));
    ASSERT_TRUE(answer(s, 6, "b:", "0" + enter));
    ASSERT_TRUE(answer(s, 7, "c:", "-1" + enter));
    ASSERT_TRUE(s.wait_row(13, menu1)) << s.dump();
    EXPECT_EQ(s.row(5), e.row) << s.dump();
    EXPECT_EQ(s.row(8), e.d) << s.dump();
    s.type(key::escape);
    EXPECT_EQ(s.wait_exit(), Exit::code(0)) << s.dump();
}

const std::string left = key::left, right = key::right, home = key::home, del = key::del;

INSTANTIATE_TEST_SUITE_P(
    Keys, EditedAtA,
    ::testing::Values(
        Edit{"LeftThenInsert", "12" + left + "3" + enter, "a:132", "d=528.000000"},
        Edit{"LeftRightThenInsert", "12" + left + left + right + "3" + enter, "a:132",
             "d=528.000000"},
        Edit{"HomeThenDelete", "x12" + home + del + enter, "a:12", "d=48.000000"},
        Edit{"HomeAndEnd", "2" + home + "1" + std::string("\x1b[F") + "0" + enter, "a:120",
             "d=480.000000"},
        Edit{"CtrlAAndCtrlE",
             "2\x01"
             "1\x05"
             "0" +
                 enter,
             "a:120", "d=480.000000"},
        Edit{"BackspaceWithinTheLine", "123" + left + key::backspace + enter, "a:13",
             "d=52.000000"},
        Edit{"CtrlUKillsToTheStart", "99" + std::string(key::ctrl_u) + "7" + enter, "a:7",
             "d=28.000000"},
        Edit{"CtrlKKillsToTheEnd", "123" + left + left + "\x0b" + enter, "a:1", "d=4.000000"},
        Edit{"CtrlWErasesAWord", "5 77" + std::string(key::ctrl_w) + enter, "a:5", "d=20.000000"},
        // Keys that edit nothing are no part of the line and show nothing.
        Edit{"FunctionKeysAndAltIgnored",
             "1" + std::string(key::f5) + key::f1 + key::shift_f5 + key::alt('x') + "2" + enter,
             "a:12", "d=48.000000"},
        Edit{"MouseReportIgnored", "1\x1b[<0;10;5M\x1b[<0;10;5m2" + enter, "a:12", "d=48.000000"},
        Edit{"PasteMarkersIgnored", "\x1b[200~3\x1b[201~" + enter, "a:3", "d=12.000000"},
        Edit{"WideCharacterThenLeft", "1\xe2\x82\xac" + left + key::backspace + "2" + enter,
             "a:2\xe2\x82\xac", "d=8.000000"}),
    [](const auto &test) { return test.param.name; });

// Up recalls the line typed at a: at b:, and Down brings back what was being typed.
TEST(History, UpRecallsAndDownReturns) {
    Screen s({prog});
    ASSERT_TRUE(answer(s, 5, "a:", "2" + enter));
    ASSERT_TRUE(answer(s, 6, "b:", "9" + std::string(key::up)));
    ASSERT_TRUE(s.wait_row(6, "b:2")) << s.dump();
    s.type(key::down);
    ASSERT_TRUE(s.wait_row(6, "b:9")) << s.dump();
    s.type(std::string(key::up) + enter);
    ASSERT_TRUE(answer(s, 7, "c:", "1" + enter));
    ASSERT_TRUE(s.wait_row(8, "d=-4.000000")) << s.dump();
    ASSERT_TRUE(wait_key_mode(s));
    // At the menu Up is a key like any other: the program ends.
    s.type(key::up);
    EXPECT_EQ(s.wait_exit(), Exit::code(0)) << s.dump();
}

// A paste of three lines at a: each line shows after the prompt that takes it, also as a
// bracketed paste where the mode was on before the program started; no marker shows.
class Pasted : public ::testing::TestWithParam<bool> {};

TEST_P(Pasted, EachLineAfterItsPrompt) {
    const bool bracketed = GetParam();
    Screen s({"sh", "-c", bracketed ? "printf '\\033[?2004h'; exec \"$0\"" : "exec \"$0\"", prog});
    const std::string lines = "1" + enter + "-3" + enter + "2" + enter;
    ASSERT_TRUE(answer(s, 5, "a:", bracketed ? "\x1b[200~" + lines + "\x1b[201~" : lines));
    ASSERT_TRUE(wait_screen(s, worked, {15, 1}));
    ASSERT_TRUE(wait_key_mode(s));
    s.type(key::escape);
    EXPECT_EQ(s.wait_exit(), Exit::code(0)) << s.dump();
}

INSTANTIATE_TEST_SUITE_P(Paste, Pasted, ::testing::Values(false, true),
                         [](const auto &test) { return test.param ? "Bracketed" : "Plain"; });

// A line longer than the row wraps as the terminal wraps it, and is edited across its rows.
TEST(LongLine, WrapsAndEditsAcrossRows) {
    Screen s({prog}, {}, 25, 50);
    std::string digits; // 57 columns with the prompt
    for (int i = 1; i <= 55; ++i) digits += static_cast<char>('0' + i % 10);
    ASSERT_TRUE(answer(s, 5, "a:", digits));
    ASSERT_TRUE(s.wait_cursor(6, 8)) << s.dump();
    EXPECT_EQ(s.row(5), "a:" + digits.substr(0, 48)) << s.dump();
    EXPECT_EQ(s.row(6), digits.substr(48)) << s.dump();
    s.type(home + "9");
    ASSERT_TRUE(s.wait_row(6, "89012345")) << s.dump();
    EXPECT_EQ(s.row(5), "a:9" + digits.substr(0, 47)) << s.dump();
    EXPECT_EQ(s.cursor(), std::make_pair(5, 4)) << s.dump();
    s.type(std::string("\x05") + key::ctrl_u);
    ASSERT_TRUE(s.wait_row(5, "a:") && s.wait_row(6, "")) << s.dump();
    s.type("1" + enter + "-3" + enter + "2" + enter);
    ASSERT_TRUE(s.wait_row(8, "d=1.000000")) << s.dump();
    s.type(key::escape);
    EXPECT_EQ(s.wait_exit(), Exit::code(0)) << s.dump();
}

// The window resized while a line is edited: the line is drawn again for the new width, and
// editing goes on where the cursor is.
TEST(Resize, LineDrawnAgain) {
    Screen s({prog});
    ASSERT_TRUE(answer(s, 5, "a:", "1234" + left + left));
    ASSERT_TRUE(s.wait_cursor(5, 5)) << s.dump();
    s.resize(25, 40);
    s.type("9");
    ASSERT_TRUE(s.wait_row(5, "a:12934")) << s.dump();
    EXPECT_EQ(s.cursor(), std::make_pair(5, 6)) << s.dump();
    s.type("\x05" + std::string(key::ctrl_u) + "1" + enter + "-3" + enter + "2" + enter);
    ASSERT_TRUE(s.wait_row(8, "d=1.000000")) << s.dump();
    s.type(key::escape);
    EXPECT_EQ(s.wait_exit(), Exit::code(0)) << s.dump();
}

} // namespace

namespace {

// Where the terminal cannot move its cursor (TERM=dumb, no terminfo entry) its own line input
// edits the line, as it always has: the terminal is in its line mode at the prompt.
TEST(DumbTerminal, ItsOwnLineEditing) {
    Screen s({prog}, {{"TERM", "dumb"}});
    ASSERT_TRUE(s.wait_text("a:")) << s.dump();
    ASSERT_TRUE(s.wait_line_mode()) << s.dump();
    s.type("1" + enter + "-3" + enter + "2" + enter);
    ASSERT_TRUE(s.wait_text("s2=2.000000")) << s.dump();
    ASSERT_TRUE(s.wait_key_mode()) << s.dump();
    s.type(key::escape);
    EXPECT_EQ(s.wait_exit(), Exit::code(0)) << s.dump();
}

} // namespace
