// The dialogue's screens as the screen tests expect them, whichever console runs the program:
// its texts row by row, and the passes that read the same on every console.
#pragma once

#include "dialogue_texts.h"
#include "screen.h"

#include <ostream>
#include <string>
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

} // namespace e2e::dialogue
