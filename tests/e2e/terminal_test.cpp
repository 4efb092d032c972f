// The program on an 80x25 terminal, typed at as a person types, checked row by row.
#include "screen.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using e2e::Exit;
using e2e::Screen;
namespace key = e2e::key;

const std::string prog = SECONDOGRADO;

const std::string banner1 = "Programma per risolvere equazioni di 2° grado";
const std::string banner2 = "Equazione nella forma ax²+ bx + c = 0";
const std::string menu1 = "*   Space   *         Altro numero";
const std::string menu2 = "*   Altro tasto   *     Fine";
const std::string d_zero = "d=0 -> s1=s2=(-b-sqrt(d))/(2*a)";
const std::string d_pos = "d>0 -> s1<>s2 s1=(-b-sqrt(d))/(2*a) s2=(-b+sqrt(d))/(2*a)";
const std::string d_neg = "d<0 -> Sol.complesse";

// Rows 1 to 14 after the entries 1, -3 and 2; the cursor waits on row 15.
const std::vector<std::string> worked = {
    "",    banner1,       banner2,       "", "a:1", "b:-3", "c:2", "d=1.000000",
    d_pos, "s1=1.000000", "s2=2.000000", "", menu1, menu2};

std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The whole screen: the given rows from row 1, blank below them.
std::vector<std::string> screen_of(std::vector<std::string> rows) {
    rows.resize(25);
    return rows;
}

// Waits for the whole screen to read as expected; the caller asserts and prints the dump.
bool wait_screen(Screen &s, const std::vector<std::string> &want) {
    return s.wait_for([&] { return s.rows() == screen_of(want); });
}

// Waits, as a person does, for the prompt on its row with the cursor right after it, then types
// the keys.
void answer(Screen &s, int row, const std::string &shown, const std::string &keys) {
    ASSERT_TRUE(s.wait_row(row, shown) && s.wait_cursor(row, static_cast<int>(shown.size()) + 1))
        << "waiting for \"" << shown << "\" on row " << row << "\n"
        << s.dump();
    s.type(keys);
}

// The worked example up to the wait for the closing key.
void worked_example(Screen &s) {
    answer(s, 5, "a:", std::string("1") + key::enter);
    answer(s, 6, "b:", std::string("-3") + key::enter);
    answer(s, 7, "c:", std::string("2") + key::enter);
    ASSERT_TRUE(s.wait_key_mode()) << s.dump();
    ASSERT_TRUE(wait_screen(s, worked)) << s.dump();
}

// ---------------------------------------------------------------------------------------------
// One pass, entry by entry, up to the closing key; then Escape ends it and the screen stays.

struct Typed {
    int row;
    std::string shown; // the row before typing
    std::string keys;
};

struct Pass {
    std::string name;
    std::vector<Typed> typed;
    std::vector<std::string> screen; // from row 1
    std::pair<int, int> cursor;
};

void PrintTo(const Pass &p, std::ostream *os) {
    *os << p.name;
}

class OnePass : public ::testing::TestWithParam<Pass> {};

TEST_P(OnePass, ScreenRowByRow) {
    const Pass &p = GetParam();
    Screen s({prog});
    for (const Typed &t : p.typed) {
        answer(s, t.row, t.shown, t.keys);
        if (HasFatalFailure()) return;
    }
    ASSERT_TRUE(s.wait_key_mode()) << s.dump();
    EXPECT_TRUE(wait_screen(s, p.screen)) << s.dump();
    EXPECT_EQ(s.cursor(), p.cursor) << s.dump();

    s.type(key::escape);
    EXPECT_EQ(s.wait_exit(), Exit::code(0)) << s.dump();
    EXPECT_EQ(s.rows(), screen_of(p.screen)) << s.dump();
    EXPECT_EQ(s.cursor(), p.cursor) << s.dump();
}

const std::string enter = key::enter;
const std::vector<std::string> head = {"", banner1, banner2, ""};

INSTANTIATE_TEST_SUITE_P(
    Dialogue, OnePass,
    ::testing::Values(
        Pass{"WorkedExample",
             {{5, "a:", "1" + enter}, {6, "b:", "-3" + enter}, {7, "c:", "2" + enter}},
             worked,
             {15, 1}},
        Pass{"RepeatedRoot",
             {{5, "a:", "1" + enter}, {6, "b:", "2" + enter}, {7, "c:", "1" + enter}},
             concat(head, {"a:1", "b:2", "c:1", "d=0.000000", d_zero, "s1=s2=-1.000000", "", menu1,
                           menu2}),
             {14, 1}},
        Pass{"ComplexRoots",
             {{5, "a:", "1" + enter}, {6, "b:", "0" + enter}, {7, "c:", "1" + enter}},
             concat(head, {"a:1", "b:0", "c:1", "d=-4.000000", d_neg, "", menu1, menu2}),
             {13, 1}},
        // a is asked again, each time on a row of its own, until it is not 0.
        Pass{"AAskedAgain",
             {{5, "a:", "0" + enter},
              {6, "a:", "x" + enter},
              {7, "a:", enter},
              {8, "a:", "1" + enter},
              {9, "b:", "-3" + enter},
              {10, "c:", "2" + enter}},
             concat(head, {"a:0", "a:x", "a:", "a:1", "b:-3", "c:2", "d=1.000000", d_pos,
                           "s1=1.000000", "s2=2.000000", "", menu1, menu2}),
             {18, 1}},
        // Four characters fill the entry; the line feed stays pending, so c takes it at once
        // as an empty entry and the report follows c: on its row.
        Pass{"FourCharactersLeaveTheLineFeed",
             {{5, "a:", "1" + enter}, {6, "b:", "-2.5" + enter}},
             concat(head, {"a:1", "b:-2.5", "c:d=6.250000", d_pos, "s1=0.000000", "s2=2.500000", "",
                           menu1, menu2}),
             {14, 1}},
        // A long entry is taken four characters at a time, each piece at once: two pieces of
        // zeros bring a twice more, the last piece is a, and b is asked on the same row.
        Pass{"LongEntryTakenInPieces",
             {{5, "a:", "000000001" + enter}, {6, "a:a:b:", "-3" + enter}, {7, "c:", "2" + enter}},
             concat(head, {"a:000000001", "a:a:b:-3", "c:2", "d=1.000000", d_pos, "s1=1.000000",
                           "s2=2.000000", "", menu1, menu2}),
             {15, 1}},
        // Line editing is the terminal's own: Backspace, Ctrl-U and Ctrl-W as at a shell prompt.
        Pass{"LineEditing",
             {{5, "a:", std::string("9") + key::backspace + "1" + enter},
              {6, "b:", std::string("77") + key::ctrl_u + "-3" + enter},
              {7, "c:", std::string("8 8") + key::ctrl_w + key::ctrl_w + "2" + enter}},
             worked,
             {15, 1}}),
    [](const auto &info) { return info.param.name; });

} // namespace
