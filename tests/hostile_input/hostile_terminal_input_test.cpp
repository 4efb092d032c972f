// Hostile input on a terminal: typed bytes that are no text, CR LF, a line far beyond what the
// terminal keeps, a million empty lines, and end of input (Ctrl-D) at every point of a session.
// Each run must end by itself or at the key typed, with status 0.
#include "screen.h"

#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using e2e::Exit;
using e2e::Screen;
namespace key = e2e::key;
using namespace std::chrono_literals;
using namespace std::string_literals;

// Not a speed goal: only a run that is stuck reaches it.
constexpr auto kDeadline = 60s;

const std::string prog = SECONDOGRADO;

bool ends_with(const std::string &s, const std::string &end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// Waits until the program shows the prompt for k and waits for its line.
::testing::AssertionResult wait_prompt(Screen &s, char k) {
    const std::string prompt{k, ':'};
    if (s.wait_for([&] { return ends_with(s.output(), prompt); }, kDeadline))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no prompt " << prompt << "\n" << s.dump();
}

::testing::AssertionResult wait_key(Screen &s) {
    if (s.wait_key_mode(kDeadline)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "not waiting for the key\n" << s.dump();
}

// An endless line from a file, with the key from the terminal: taken in pieces, so it is
// endless prompts for a, each as soon as the one before has been taken, in constant memory.
TEST(Terminal, EndlessLineFromAFileIsEndlessPrompts) {
    Screen s({"sh", "-c", "exec \"$0\" </dev/zero", prog});
    const termios before = s.initial_settings();
    const std::string many = [] {
        std::string a;
        for (int i = 0; i < 100000; ++i) a += "a:";
        return a;
    }();
    ASSERT_TRUE(s.wait_for([&] { return s.output().find(many) != std::string::npos; }, kDeadline))
        << s.output().size() << " bytes written";
    s.type(key::ctrl_c);
    EXPECT_EQ(s.wait_exit(kDeadline), Exit::killed(SIGINT)) << s.dump();
    EXPECT_TRUE(e2e::same_settings(before, s.settings()));
}

// NUL bytes (typed as Ctrl-@) end no entry: "1^@" reads as 1, "-3^@" is an entry of four, and
// NUL as the closing key is another key.
TEST(Terminal, NulBytes) {
    Screen s({prog});
    ASSERT_TRUE(wait_prompt(s, 'a'));
    s.type("1\0\r"s);
    ASSERT_TRUE(wait_prompt(s, 'b'));
    s.type("-3\0\r"s);
    ASSERT_TRUE(wait_prompt(s, 'c'));
    s.type("2\0\r"s);
    ASSERT_TRUE(wait_key(s));
    // The screen may show the last output a moment after the terminal's mode changed.
    EXPECT_TRUE(s.wait_row(8, "d=1.000000") && s.wait_row(11, "s2=2.000000")) << s.dump();
    s.type("\0"s);
    EXPECT_EQ(s.wait_exit(kDeadline), Exit::code(0)) << s.dump();
}

// Bytes that are no UTF-8 read as no number; a lone lead byte as the key ends the program.
TEST(Terminal, InvalidUtf8) {
    Screen s({prog});
    for (const char *line : {"\xff\xfe\r", "\xc3(\r", "\xe2\x82\r"}) {
        ASSERT_TRUE(wait_prompt(s, 'a'));
        s.type(line);
    }
    ASSERT_TRUE(wait_prompt(s, 'a'));
    s.type("1\r");
    ASSERT_TRUE(wait_prompt(s, 'b'));
    s.type("-3\r");
    ASSERT_TRUE(wait_prompt(s, 'c'));
    s.type("2\r");
    ASSERT_TRUE(wait_key(s));
    EXPECT_TRUE(s.wait_text("s2=2.000000")) << s.dump();
    s.type("\xc3");
    EXPECT_EQ(s.wait_exit(kDeadline), Exit::code(0)) << s.dump();
}

// The terminal turns CR into LF, so CR LF is two line ends: after 1 the empty line is b at once,
// and after c the second line end is the closing key.
TEST(Terminal, CrLf) {
    Screen s({prog});
    ASSERT_TRUE(wait_prompt(s, 'a'));
    s.type("1\r\n");
    ASSERT_TRUE(wait_prompt(s, 'c'));
    s.type("-3\r\n");
    EXPECT_EQ(s.wait_exit(kDeadline), Exit::code(0)) << s.dump();
    EXPECT_TRUE(s.wait_text("d=12.000000")) << s.dump();
    EXPECT_TRUE(s.wait_text("s2=1.732051")) << s.dump();
}

// A line of 10 MiB: the terminal keeps the start of it (its own line limit), which reads as
// 1000, 0 and 0; the rest of what it kept stays pending, and the key still comes from the
// terminal.
TEST(Terminal, LineOf10MiB) {
    Screen s({prog});
    ASSERT_TRUE(wait_prompt(s, 'a'));
    s.type("1" + std::string((10 << 20) - 1, '0') + "\r");
    ASSERT_TRUE(wait_key(s));
    EXPECT_TRUE(s.wait_text("s1=s2=0.000000")) << s.dump();
    s.type(key::escape);
    EXPECT_EQ(s.wait_exit(kDeadline), Exit::code(0)) << s.dump();
}

// A million empty lines while a is asked: a million and one prompts, then the equation typed
// after them. A small screen keeps the emulator's scrolling cheap.
TEST(Terminal, AMillionEmptyLines) {
    const std::size_t lines = 1000000;
    Screen s({prog}, {}, 6, 60);
    ASSERT_TRUE(wait_prompt(s, 'a'));
    s.type(std::string(lines, '\r') + "1\r2\r1\r");
    ASSERT_TRUE(wait_key(s));
    EXPECT_TRUE(s.wait_text("s1=s2=-1.000000")) << s.dump();
    s.type("q");
    EXPECT_EQ(s.wait_exit(kDeadline), Exit::code(0)) << s.dump();
    const std::string out = s.output();
    std::size_t prompt = 0;
    for (std::size_t p = out.find("a:"); p != std::string::npos; p = out.find("a:", p + 2))
        ++prompt;
    EXPECT_EQ(prompt, lines + 1);
}

// Ctrl-D after every prefix of a two-pass session typed as a person types it: at the start of a
// line it ends the input; within a line the first one hands over what is typed and the second
// ends the input; at the closing key it is just another key. Every run ends with status 0, and
// once the input has ended no prompt waits for it again.
TEST(Terminal, EndOfInputAfterEveryByte) {
    struct Step {
        char prompt; // the entry's letter, or 0 for the closing key
        std::string keys;
    };
    const std::vector<Step> session = {{'a', "1\r"},  {'b', "-3\r"}, {'c', "2\r"}, {0, " "},
                                       {'a', "-1\r"}, {'b', "0\r"},  {'c', "4\r"}, {0, "q"}};
    std::size_t length = 0;
    for (const Step &p : session) length += p.keys.size();

    for (std::size_t k = 0; k < length; ++k) {
        SCOPED_TRACE("Ctrl-D after " + std::to_string(k) + " bytes");
        Screen s({prog});
        std::size_t left = k;
        for (const Step &p : session) {
            ASSERT_TRUE(p.prompt ? wait_prompt(s, p.prompt) : wait_key(s));
            if (left >= p.keys.size()) {
                s.type(p.keys);
                left -= p.keys.size();
                continue;
            }
            s.type(p.keys.substr(0, left));
            s.type(p.prompt && left > 0 ? "\x04\x04" : "\x04");
            // What was typed of c before the end still completes the equation and its report
            // is shown, from the row below c's as after Enter; with the input ended, no key is
            // awaited: the program ends below the menu.
            if (p.prompt == 'c' && left > 0) {
                EXPECT_EQ(s.wait_exit(kDeadline), Exit::code(0)) << s.dump();
                EXPECT_EQ(s.row(8).substr(0, 2), "d=") << s.dump();
                EXPECT_EQ(s.row(14), "*   Altro tasto   *     Fine") << s.dump();
                EXPECT_EQ(s.cursor(), std::make_pair(15, 1)) << s.dump();
            }
            break;
        }
        EXPECT_EQ(s.wait_exit(kDeadline), Exit::code(0)) << s.dump();
    }
}

} // namespace
