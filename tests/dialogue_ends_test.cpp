// How the dialogue ends when the console fails it: the keyboard gone, the output gone.
#include "console_fake.h"
#include "dialogue.h"
#include "dialogue_texts.h"

#include <gtest/gtest.h>

namespace {

using namespace texts;

// On the fake terminal the keyboard is gone once its bytes are used up: the terminal closed
// while the key was awaited. The dialogue could not go on, which is a failure.
TEST(DialogueEnds, KeyboardGoneAtTheKeyIsStatusOne) {
    console_fake::load("1\n-3\n2\n", true);
    EXPECT_EQ(dialogue(), 1);
    EXPECT_EQ(console_fake::output(), banner + "a:b:c:" + two_roots + menu);
}

// The end of standard input as the key, where there is no keyboard, is another key.
TEST(DialogueEnds, EndOfInputAsTheKeyIsStatusZero) {
    console_fake::load("1\n-3\n2\n 1\n2\n1\n", false);
    EXPECT_EQ(dialogue(), 0);
}

// The menu cannot be written: no key is awaited (the fake keyboard would give Space and a
// second pass), the status is 1.
TEST(DialogueEnds, MenuThatCannotBeWrittenAwaitsNoKey) {
    const std::string before_menu = banner + "a:b:c:" + two_roots;
    console_fake::load("1\n-3\n2\n 1\n2\n1\nq", true);
    console_fake::fail_output_after(before_menu.size() + 2);
    EXPECT_EQ(dialogue(), 1);
    EXPECT_EQ(console_fake::output(), before_menu);
    EXPECT_EQ(console_fake::clears(), 1u);
}

} // namespace
