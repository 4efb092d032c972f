// The dialogue's screens as the screen tests expect them, whichever console runs the program:
// its texts row by row, the passes that read the same on every console, and the steps that
// type them and check the screen.
#pragma once

#include "dialogue_texts.h"
#include "screen.h"

#include <chrono>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace e2e::dialogue {

inline const std::string enter = key::enter;

using texts::banner1;
using texts::banner2;
using texts::d_neg;
using texts::d_pos;
using texts::d_zero;
using texts::menu1;
using texts::menu2;

// Rows 1 to 4 of every pass.
inline const std::vector<std::string> head = {"", banner1, banner2, ""};

template <class T> std::vector<T> concat(std::vector<T> a, const std::vector<T> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Rows 1 to 14 after the entries 1, -3 and 2; the cursor waits on row 15.
inline const std::vector<std::string> worked =
    concat(head, {"a:1", "b:-3", "c:2", "d=1.000000", d_pos, "s1=1.000000", "s2=2.000000", "",
                  menu1, menu2});

// The whole screen: the given rows from row 1, blank below them.
inline std::vector<std::string> screen_of(std::vector<std::string> rows) {
    rows.resize(25);
    return rows;
}

// ---------------------------------------------------------------------------------------------
// One pass, entry by entry, up to the closing key.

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

inline void PrintTo(const Pass &p, std::ostream *os) {
    *os << p.name;
}

// The passes that read the same on every console; each suite adds the ones of its own console.
inline std::vector<Pass> common_passes() {
    return {
        Pass{"WorkedExample",
             {{5, "a:", "1" + enter}, {6, "b:", "-3" + enter}, {7, "c:", "2" + enter}},
             worked,
             {15, 1}},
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
    };
}

// ---------------------------------------------------------------------------------------------
// The steps of every screen test, and their one way of failing: an assertion result that says
// what differs and shows the screen.

// How long each wait may take, and whether the console takes the keys only once the program
// reads (wine's console: keys typed before would go to the terminal's own line input).
struct Pace {
    std::chrono::milliseconds deadline = kDeadline;
    bool key_mode_before_typing = false;
};
inline const Pace terminal_pace{};

using Cursor = std::pair<int, int>;
inline const Cursor anywhere{0, 0};

inline bool screen_matches(const Screen &s, const std::vector<std::string> &want, Cursor cursor) {
    return s.rows() == screen_of(want) && (cursor == anywhere || s.cursor() == cursor);
}

// The whole screen as expected, the cursor too where one is given; or the rows that differ and
// the screen.
inline ::testing::AssertionResult screen_is(const Screen &s, const std::vector<std::string> &want,
                                            Cursor cursor = anywhere) {
    if (screen_matches(s, want, cursor)) return ::testing::AssertionSuccess();
    const std::vector<std::string> got = s.rows(), expected = screen_of(want);
    auto r = ::testing::AssertionFailure();
    for (std::size_t i = 0; i < got.size(); ++i)
        if (got[i] != expected[i])
            r << "row " << i + 1 << " reads \"" << got[i] << "\", expected \"" << expected[i]
              << "\"\n";
    if (cursor != anywhere && s.cursor() != cursor)
        r << "cursor expected at row " << cursor.first << ", column " << cursor.second << "\n";
    return r << s.dump();
}

// Waits for the whole screen (and the cursor) to read as expected. Output may arrive in pieces,
// so the cursor is waited for together with the rows.
inline ::testing::AssertionResult wait_screen(Screen &s, const std::vector<std::string> &want,
                                              Cursor cursor = anywhere,
                                              const Pace &pace = terminal_pace) {
    s.wait_for([&] { return screen_matches(s, want, cursor); }, pace.deadline);
    return screen_is(s, want, cursor);
}

inline ::testing::AssertionResult wait_key_mode(Screen &s, const Pace &pace = terminal_pace) {
    if (s.wait_key_mode(pace.deadline)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the program does not wait for a key\n" << s.dump();
}

// Waits, as a person does, for the prompt on its row with the cursor right after it, then types
// the keys.
inline ::testing::AssertionResult answer(Screen &s, int row, const std::string &shown,
                                         const std::string &keys,
                                         const Pace &pace = terminal_pace) {
    const Cursor after{row, static_cast<int>(shown.size()) + 1};
    if (!s.wait_for([&] { return s.row(row) == shown && s.cursor() == after; }, pace.deadline) ||
        (pace.key_mode_before_typing && !s.wait_key_mode(pace.deadline)))
        return ::testing::AssertionFailure()
               << "waiting for \"" << shown << "\" on row " << row << "\n"
               << s.dump();
    s.type(keys);
    return ::testing::AssertionSuccess();
}

// The worked example up to the wait for the closing key, the cursor on row 15.
inline ::testing::AssertionResult worked_example(Screen &s, const Pace &pace = terminal_pace) {
    for (const auto &[row, prompt, keys] :
         {std::tuple(5, "a:", "1" + enter), std::tuple(6, "b:", "-3" + enter),
          std::tuple(7, "c:", "2" + enter)})
        if (auto r = answer(s, row, prompt, keys, pace); !r) return r;
    if (auto r = wait_screen(s, worked, {15, 1}, pace); !r) return r;
    return wait_key_mode(s, pace);
}

// One pass as a person types it, up to the wait for the closing key.
inline ::testing::AssertionResult typed_pass(Screen &s, const Pass &p,
                                             const Pace &pace = terminal_pace) {
    for (const Typed &t : p.typed)
        if (auto r = answer(s, t.row, t.shown, t.keys, pace); !r) return r;
    if (auto r = wait_screen(s, p.screen, p.cursor, pace); !r) return r;
    return wait_key_mode(s, pace);
}

} // namespace e2e::dialogue
