// The program on an 80x25 terminal, typed at as a person types, checked row by row.
#include "dialogue_screens.h"
#include "screen.h"

#include <atomic>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <locale.h>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

using e2e::Exit;
using e2e::Screen;
namespace key = e2e::key;
using namespace e2e::dialogue;
using texts::banner1;
using texts::banner2;

const std::string prog = SECONDOGRADO;

// ---------------------------------------------------------------------------------------------
// One pass, entry by entry, up to the closing key; then Escape ends it and the screen stays.

class OnePass : public ::testing::TestWithParam<Pass> {};

TEST_P(OnePass, ScreenRowByRow) {
    const Pass &p = GetParam();
    Screen s({prog});
    ASSERT_TRUE(typed_pass(s, p));

    s.type(key::escape);
    EXPECT_EQ(s.wait_exit(), Exit::code(0)) << s.dump();
    EXPECT_TRUE(screen_is(s, p.screen, p.cursor));
}

// This terminal's own passes, run after those of every console.
const std::vector<Pass> terminal_passes = {
    Pass{"RepeatedRoot",
         {{5, "a:", "1" + enter}, {6, "b:", "2" + enter}, {7, "c:", "1" + enter}},
         concat(head,
                {"a:1", "b:2", "c:1", "d=0.000000", d_zero, "s1=s2=-1.000000", "", menu1, menu2}),
         {14, 1}},
    Pass{"ComplexRoots",
         {{5, "a:", "1" + enter}, {6, "b:", "0" + enter}, {7, "c:", "1" + enter}},
         concat(head, {"a:1", "b:0", "c:1", "d=-4.000000", d_neg, "", menu1, menu2}),
         {13, 1}},
    // A long entry is taken four characters at a time, each piece at once: two pieces of
    // zeros bring a twice more, the last piece is a, and b is asked on the same row.
    Pass{"LongEntryTakenInPieces",
         {{5, "a:", "000000001" + enter}, {6, "a:a:b:", "-3" + enter}, {7, "c:", "2" + enter}},
         concat(head, {"a:000000001", "a:a:b:-3", "c:2", "d=1.000000", d_pos, "s1=1.000000",
                       "s2=2.000000", "", menu1, menu2}),
         {15, 1}},
    // Four characters of the terminal's UTF-8, not four bytes: the euro sign is one, so b
    // takes the whole line (and is 0), and c is asked for.
    Pass{"EuroSignIsOneCharacter",
         {{5, "a:", "1" + enter}, {6, "b:", "\u20ac12" + enter}, {7, "c:", "5" + enter}},
         concat(head, {"a:1", "b:\u20ac12", "c:5", "d=-20.000000", d_neg, "", menu1, menu2}),
         {13, 1}},
    // The terminal's own line editing: Backspace, Ctrl-U and Ctrl-W as at a shell prompt.
    Pass{"LineEditing",
         {{5, "a:", std::string("9") + key::backspace + "1" + enter},
          {6, "b:", std::string("77") + key::ctrl_u + "-3" + enter},
          {7, "c:", std::string("8 8") + key::ctrl_w + key::ctrl_w + "2" + enter}},
         worked,
         {15, 1}},
};

INSTANTIATE_TEST_SUITE_P(Dialogue, OnePass,
                         ::testing::ValuesIn(concat(common_passes(), terminal_passes)),
                         [](const auto &test) { return test.param.name; });

// ---------------------------------------------------------------------------------------------
// Characters left pending in the line input are taken in the next pass, at once and without echo.

TEST(PendingToNextPass, RestOfALongEntryForC) {
    Screen s({prog});
    ASSERT_TRUE(answer(s, 5, "a:", "1" + enter));
    ASSERT_TRUE(answer(s, 6, "b:", "0" + enter));
    // c is 2.5; "1" and the line feed stay pending.
    ASSERT_TRUE(answer(s, 7, "c:", "2.5e1" + enter));
    ASSERT_TRUE(wait_screen(
        s, concat(head, {"a:1", "b:0", "c:2.5e1", "d=-10.000000", d_neg, "", menu1, menu2}),
        {13, 1}));
    ASSERT_TRUE(wait_key_mode(s));
    s.type(" ");
    // a takes the pending 1 at once, so b is asked on the same row.
    ASSERT_TRUE(answer(s, 5, "a:b:", "-3" + enter));
    ASSERT_TRUE(answer(s, 6, "c:", "2" + enter));
    ASSERT_TRUE(wait_screen(s,
                            concat(head, {"a:b:-3", "c:2", "d=1.000000", d_pos, "s1=1.000000",
                                          "s2=2.000000", "", menu1, menu2}),
                            {14, 1}));
    ASSERT_TRUE(wait_key_mode(s));
    s.type(key::escape);
    EXPECT_EQ(s.wait_exit(), Exit::code(0)) << s.dump();
}

TEST(PendingToNextPass, LineFeedAfterFourCharactersForC) {
    Screen s({prog});
    ASSERT_TRUE(answer(s, 5, "a:", "1" + enter));
    ASSERT_TRUE(answer(s, 6, "b:", "0" + enter));
    ASSERT_TRUE(answer(s, 7, "c:", "-2.5" + enter)); // the line feed stays pending
    ASSERT_TRUE(wait_screen(s,
                            concat(head, {"a:1", "b:0", "c:-2.5", "d=10.000000", d_pos,
                                          "s1=-1.581139", "s2=1.581139", "", menu1, menu2}),
                            {15, 1}));
    ASSERT_TRUE(wait_key_mode(s));
    s.type(" ");
    // a takes the line feed at once: an empty entry, 0, so a is asked again on the same row.
    ASSERT_TRUE(answer(s, 5, "a:a:", "1" + enter));
    ASSERT_TRUE(answer(s, 6, "b:", "-3" + enter));
    ASSERT_TRUE(answer(s, 7, "c:", "2" + enter));
    std::vector<std::string> want = worked;
    want[4] = "a:a:1";
    ASSERT_TRUE(wait_screen(s, want, {15, 1}));
    ASSERT_TRUE(wait_key_mode(s));
    s.type(key::escape);
    EXPECT_EQ(s.wait_exit(), Exit::code(0)) << s.dump();
}

// ---------------------------------------------------------------------------------------------
// The closing key.

TEST(ClosingKey, SpaceStartsANewPassOnAClearedScreen) {
    Screen s({prog});
    ASSERT_TRUE(worked_example(s));
    s.type(" ");
    ASSERT_TRUE(wait_screen(s, concat(head, {"a:"}), {5, 3}));

    // The new pass is a whole pass of its own.
    ASSERT_TRUE(answer(s, 5, "a:", "1" + enter));
    ASSERT_TRUE(answer(s, 6, "b:", "2" + enter));
    ASSERT_TRUE(answer(s, 7, "c:", "1" + enter));
    ASSERT_TRUE(wait_screen(s,
                            concat(head, {"a:1", "b:2", "c:1", "d=0.000000", d_zero,
                                          "s1=s2=-1.000000", "", menu1, menu2}),
                            {14, 1}));
    ASSERT_TRUE(wait_key_mode(s));
    s.type("q");
    EXPECT_EQ(s.wait_exit(), Exit::code(0)) << s.dump();
}

// Another key ends the program and leaves the screen as it was. Each key is typed as its
// terminal sends it, all bytes at once; none of them may be left for whatever reads the
// terminal next: a shell reads the next line after the program, and that line must be only what
// is typed after the program has ended.
struct OtherKey {
    std::string name;
    std::string bytes;
};

void PrintTo(const OtherKey &k, std::ostream *os) {
    *os << k.name;
}

class OtherKeyEnds : public ::testing::TestWithParam<OtherKey> {};

TEST_P(OtherKeyEnds, ScreenKeptAndNothingLeftOver) {
    Screen s({"sh", "-c",
              "\"$0\"; echo \"status=$?\"; IFS= read -r rest; printf 'rest=[%s]\\n' \"$rest\" | "
              "cat -v",
              prog});
    ASSERT_TRUE(worked_example(s));
    s.type(GetParam().bytes);
    ASSERT_TRUE(s.wait_row(15, "status=0")) << s.dump();
    EXPECT_TRUE(screen_is(s, concat(worked, {"status=0"})));

    ASSERT_TRUE(s.wait_line_mode()) << s.dump();
    s.type("END" + enter);
    ASSERT_TRUE(s.wait_text("rest=")) << s.dump();
    EXPECT_EQ(s.wait_exit(), Exit::code(0)) << s.dump();
    EXPECT_EQ(s.row(17), "rest=[END]") << s.dump();
}

INSTANTIATE_TEST_SUITE_P(
    Keys, OtherKeyEnds,
    ::testing::Values(OtherKey{"Enter", key::enter}, OtherKey{"Escape", key::escape},
                      OtherKey{"Letter", "q"}, OtherKey{"Digit", "7"}, OtherKey{"Tab", key::tab},
                      OtherKey{"CtrlD", key::ctrl_d}, OtherKey{"CtrlS", "\x13"},
                      OtherKey{"CtrlQ", "\x11"}, OtherKey{"Up", key::up},
                      OtherKey{"CtrlUp", key::ctrl_up}, OtherKey{"Delete", key::del},
                      OtherKey{"F1", key::f1}, OtherKey{"F5", key::f5},
                      OtherKey{"ShiftF5", key::shift_f5}, OtherKey{"F12", key::f12},
                      OtherKey{"AltX", key::alt('x')}, OtherKey{"EAcute", "é"},
                      OtherKey{"Euro", "€"}, OtherKey{"Emoji", "\U0001F600"}),
    [](const auto &test) { return test.param.name; });

// In a single-byte character set a byte is a key of its own: è (0xE8 in ISO-8859-1, on every
// Italian keyboard) ends the program at once, and what is typed right after it, in the same
// write, is left whole for the shell, where a reader waiting for UTF-8 would take some of it.
TEST(OtherKeyEnds, OneByteKeyInASingleByteSet) {
    // A clean build chroot has no locales but C and C.UTF-8.
    if (const locale_t latin1 = newlocale(LC_CTYPE_MASK, "it_IT.ISO-8859-1", nullptr))
        freelocale(latin1);
    else
        GTEST_SKIP() << "no it_IT.ISO-8859-1 locale";
    Screen s({"sh", "-c",
              "\"$0\"; echo \"status=$?\"; IFS= read -r rest; printf 'rest=[%s]\\n' \"$rest\"",
              prog},
             {{"LANG", "it_IT.ISO-8859-1"}});
    for (const auto &[row, prompt, keys] :
         {std::tuple(5, "a:", "1" + enter), std::tuple(6, "b:", "-3" + enter),
          std::tuple(7, "c:", "2" + enter)})
        ASSERT_TRUE(answer(s, row, prompt, keys));
    ASSERT_TRUE(s.wait_row(14, worked[13])) << s.dump();
    ASSERT_TRUE(wait_key_mode(s));
    s.type("\xe8"
           "END" +
           enter);
    ASSERT_TRUE(s.wait_text("rest=")) << s.dump();
    EXPECT_EQ(s.wait_exit(), Exit::code(0)) << s.dump();
    EXPECT_EQ(s.row(15), "status=0") << s.dump();
    EXPECT_EQ(s.row(16), "rest=[END]") << s.dump();
}

// ---------------------------------------------------------------------------------------------
// The terminal's settings: changed only while the key is awaited, restored on every way out.

struct WayOut {
    std::string name;
    std::function<void(Screen &)> act;
    Exit status;
};

void PrintTo(const WayOut &w, std::ostream *os) {
    *os << w.name;
}

class SettingsRestored : public ::testing::TestWithParam<WayOut> {};

TEST_P(SettingsRestored, AfterTheWaitForTheKey) {
    Screen s({prog});
    const termios before = s.initial_settings();
    ASSERT_TRUE(worked_example(s));
    GetParam().act(s);
    EXPECT_EQ(s.wait_exit(), GetParam().status) << s.dump();
    const termios after = s.settings();
    EXPECT_TRUE(e2e::same_settings(before, after))
        << "before " << e2e::describe(before) << "\nafter  " << e2e::describe(after);
    EXPECT_TRUE(screen_is(s, worked));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, SettingsRestored,
    ::testing::Values(WayOut{"Escape", [](Screen &s) { s.type(key::escape); }, Exit::code(0)},
                      WayOut{"CtrlC", [](Screen &s) { s.type(key::ctrl_c); }, Exit::killed(SIGINT)},
                      WayOut{"CtrlBackslash", [](Screen &s) { s.type(key::ctrl_backslash); },
                             Exit::killed(SIGQUIT)},
                      WayOut{"Sigterm", [](Screen &s) { s.signal(SIGTERM); },
                             Exit::killed(SIGTERM)},
                      WayOut{"Sighup", [](Screen &s) { s.signal(SIGHUP); }, Exit::killed(SIGHUP)}),
    [](const auto &test) { return test.param.name; });

// The same, as stty in the terminal sees it: a shell prints the settings before and after.
// The shell catches SIGINT for itself, so it lives on after Ctrl-C to print them.
class SttySeesTheSame : public ::testing::TestWithParam<WayOut> {};

TEST_P(SttySeesTheSame, BeforeAndAfter) {
    Screen s({"sh", "-c", "stty -g; trap : INT; \"$0\"; echo \"status=$?\"; stty -g", prog});
    ASSERT_TRUE(worked_example(s));
    GetParam().act(s);
    EXPECT_EQ(s.wait_exit(), Exit::code(0)) << s.dump();

    // The lines the shell wrote: the first before the program's output, the last two after it.
    std::vector<std::string> lines;
    std::istringstream in(s.output());
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line.back() == '\r') lines.push_back(line.substr(0, line.size() - 1));
    ASSERT_GE(lines.size(), 3u) << s.output();
    const std::string status = GetParam().status.kind == Exit::exited
                                   ? std::to_string(GetParam().status.value)
                                   : std::to_string(128 + GetParam().status.value);
    EXPECT_EQ(lines[lines.size() - 2], "status=" + status);
    EXPECT_EQ(lines.back(), lines.front());
}

INSTANTIATE_TEST_SUITE_P(Ways, SttySeesTheSame,
                         ::testing::Values(WayOut{"Escape", [](Screen &s) { s.type(key::escape); },
                                                  Exit::code(0)},
                                           WayOut{"CtrlC", [](Screen &s) { s.type(key::ctrl_c); },
                                                  Exit::killed(SIGINT)}),
                         [](const auto &test) { return test.param.name; });

// Ctrl-Z while the key is awaited, under a shell with job control: the terminal is the user's
// own while the program is stopped, the wait for the key goes on after fg, and the settings
// are the same at the end. dash keeps its hands off the terminal's settings, so what the
// terminal shows is the program's doing.
TEST(JobControl, CtrlZWhileWaitingForTheKey) {
    const std::string dash = e2e::find_program("dash");
    if (access(dash.c_str(), X_OK) != 0) GTEST_SKIP() << "no dash";
    Screen s({dash, "-i"}, {{"PS1", "$ "}, {"ENV", std::nullopt}, {"HISTFILE", std::nullopt}});
    // A prompt the shell wrote after the mark: the screen may still show an older one, as what
    // the terminal shows lags behind its settings.
    auto prompt_after = [&](std::size_t mark) {
        return s.wait_for([&] {
            const std::string out = s.output();
            const std::size_t p = out.rfind("$ ");
            return p != std::string::npos && p >= mark && p + 2 == out.size();
        });
    };
    ASSERT_TRUE(prompt_after(0)) << s.dump();
    const termios before = s.initial_settings();

    s.type(prog + enter);
    ASSERT_TRUE(worked_example(s));
    std::size_t mark = s.output().size();
    s.type(key::ctrl_z);
    ASSERT_TRUE(prompt_after(mark) && s.wait_text("Stopped")) << s.dump();
    EXPECT_TRUE(e2e::same_settings(before, s.settings()))
        << "before  " << e2e::describe(before) << "\nstopped " << e2e::describe(s.settings());

    s.type("fg" + enter);
    ASSERT_TRUE(wait_key_mode(s));
    // The menu again, below the shell's lines, however many rows they take.
    ASSERT_TRUE(s.wait_for([&] {
        int stopped = 0;
        for (int r = 1; r <= 25; ++r)
            if (s.row(r).find("Stopped") != std::string::npos) stopped = r;
        for (int r = stopped + 1; stopped && r < 25; ++r)
            if (s.row(r) == menu1 && s.row(r + 1) == menu2) return true;
        return false;
    })) << s.dump();
    mark = s.output().size();
    s.type(key::escape);
    ASSERT_TRUE(prompt_after(mark)) << s.dump();
    s.type("echo status=$?" + enter);
    ASSERT_TRUE(s.wait_text("status=0")) << s.dump();
    EXPECT_TRUE(e2e::same_settings(before, s.settings()))
        << "before " << e2e::describe(before) << "\nafter  " << e2e::describe(s.settings());
    s.type("exit" + enter);
    EXPECT_EQ(s.wait_exit(), Exit::code(0)) << s.dump();
}

// ---------------------------------------------------------------------------------------------
// Keys typed ahead, while the key is awaited (no echo) or before the program's first clear:
// each shows after the prompt whose entry takes it, edited as the terminal would have, so the
// screen and the values agree. What is typed after the prompt has the terminal's own editing.

struct Ahead {
    std::string name;
    std::string keys;         // typed at once, with the menu of the worked example waiting
    std::vector<Typed> typed; // then typed at the prompts
    std::vector<std::string> screen;
    Cursor cursor;
    bool ends = false; // the typed keys end the input: no closing key is awaited
};

void PrintTo(const Ahead &a, std::ostream *os) {
    *os << a.name;
}

class TypedAhead : public ::testing::TestWithParam<Ahead> {};

TEST_P(TypedAhead, ShownWhereTaken) {
    const Ahead &a = GetParam();
    Screen s({prog});
    ASSERT_TRUE(worked_example(s));
    s.type(a.keys);
    for (const Typed &t : a.typed) ASSERT_TRUE(answer(s, t.row, t.shown, t.keys));
    ASSERT_TRUE(wait_screen(s, a.screen, a.cursor));
    if (!a.ends) {
        ASSERT_TRUE(wait_key_mode(s));
        s.type(key::escape);
    }
    EXPECT_EQ(s.wait_exit(), Exit::code(0)) << s.dump();
    EXPECT_TRUE(screen_is(s, a.screen, a.cursor));
}

INSTANTIATE_TEST_SUITE_P(
    AtTheKey, TypedAhead,
    ::testing::Values(
        // Space and a digit at once: the digit is a's, so it shows after a:, and what is typed
        // after it joins it.
        Ahead{"SpaceAndADigit",
              " 5",
              {{5, "a:5", "3" + enter}, {6, "b:", "0" + enter}, {7, "c:", "0" + enter}},
              concat(head, {"a:53", "b:0", "c:0", "d=0.000000", d_zero, "s1=s2=0.000000", "", menu1,
                            menu2}),
              {14, 1}},
        // Whole lines: each after its own prompt.
        Ahead{"SpaceAndLines",
              " 1" + enter + "-3" + enter + "2",
              {{7, "c:2", enter}},
              worked,
              {15, 1}},
        // Erased while unseen: the entry and the screen have what is left.
        Ahead{"SpaceAndEditedLines",
              " 9" + std::string(key::backspace) + "1" + enter + "77" + key::ctrl_u + "-3" + enter,
              {{7, "c:", "2" + enter}},
              worked,
              {15, 1}},
        // Two passes pasted at once: the second pass's key comes from what was pasted too.
        Ahead{"TwoPassesPasted",
              " 1" + enter + "-3" + enter + "2" + enter + " 1" + enter + "2" + enter + "1" + enter,
              {},
              concat(head, {"a:1", "b:2", "c:1", "d=0.000000", d_zero, "s1=s2=-1.000000", "", menu1,
                            menu2}),
              {14, 1}},
        // An end of input typed ahead ends the dialogue at the prompt that reaches it.
        Ahead{"SpaceALineAndCtrlD",
              " 1" + enter + key::ctrl_d,
              {},
              concat(head, {"a:1", "b:"}),
              {7, 1},
              true}),
    [](const auto &test) { return test.param.name; });

// A paste at the closing key of over twice the terminal's input buffer (4 KiB): what does not fit
// comes in while the program takes the first lines, and each pass's screen still shows each
// value after its prompt. The program is stopped while the paste goes in, so that all of it is
// in the kernel before the program reads any (a pseudo-terminal holds more on its way to the
// input buffer); the menu it shows again on resume is the first screen's, not looked at.
// The screens of an output, each what comes between one clear and the next. The editor ends each
// line with CR LF, which the terminal writes as CR CR LF: the same screen, so the one CR goes.
std::vector<std::string> screens_in(std::string out, const std::string &clear) {
    for (std::size_t at; (at = out.find("\r\r\n")) != std::string::npos;) out.erase(at, 1);
    std::vector<std::string> all;
    for (std::size_t at = out.find(clear); at != std::string::npos;) {
        const std::size_t next = out.find(clear, at + 1);
        all.push_back(out.substr(at + clear.size(), next - at - clear.size()));
        at = next;
    }
    return all;
}

TEST(TypedAhead, PasteOfManyTimesTheInputBuffer) {
    Screen s({prog});
    ASSERT_TRUE(worked_example(s));
    const std::string pass = " 1" + enter + "-3" + enter + "2" + enter;
    const std::size_t passes = 11264 / pass.size();
    std::string paste;
    for (std::size_t i = 0; i < passes; ++i) paste += pass;

    s.signal(SIGSTOP);
    const std::string stat = "/proc/" + std::to_string(s.pid()) + "/stat";
    ASSERT_TRUE(s.wait_for([&] {
        std::ifstream in(stat);
        std::string pid, name, state;
        in >> pid >> name >> state;
        return state == "T";
    }));
    // Typed from a thread of its own: should the kernel hold less than the paste, the program
    // is let go on at the deadline all the same, and the test fails instead of waiting for ever.
    std::atomic<bool> typed{false};
    std::thread typing([&] {
        s.type(paste);
        typed = true;
    });
    const bool all_in = s.wait_for([&] { return typed.load(); });
    s.signal(SIGCONT);
    typing.join();
    ASSERT_TRUE(all_in) << "the terminal holds less than " << paste.size() << " bytes";

    // Every screen after the first, between one clear and the next, as typed one key at a time.
    const std::string clear = "\x1b[H\x1b[2J";
    const std::string screen =
        "\r\n" + banner1 + "\r\n" + banner2 + "\r\n\r\na:1\r\nb:-3\r\nc:2\r\n" + "d=1.000000\r\n" +
        d_pos + "\r\ns1=1.000000\r\ns2=2.000000\r\n\r\n" + menu1 + "\r\n" + menu2 + "\r\n";
    auto screens = [&] { return screens_in(s.output(), clear); };
    ASSERT_TRUE(s.wait_for(
        [&] {
            const std::string out = s.output(), end = menu2 + "\r\n";
            return out.size() > end.size() &&
                   out.compare(out.size() - end.size(), end.size(), end) == 0 &&
                   screens().size() == passes + 1;
        },
        std::chrono::seconds(60)))
        << screens().size() << " screens\n"
        << s.dump();
    ASSERT_TRUE(wait_key_mode(s));
    const std::vector<std::string> all = screens();
    for (std::size_t i = 1; i < all.size(); ++i) ASSERT_EQ(all[i], screen) << "screen " << i + 1;
    ASSERT_TRUE(screen_is(s, worked, {15, 1}));
    s.type(key::escape);
    EXPECT_EQ(s.wait_exit(), Exit::code(0)) << s.dump();
}

// Lines typed before the program starts were echoed by the terminal above its first clear: they
// show again after the prompts that take them.
TEST(TypedAhead, BeforeTheProgramStarts) {
    Screen s({"sh", "-c", "read x; exec \"$0\"", prog});
    s.type("go" + enter + "1" + enter + "-3" + enter + "2" + enter);
    ASSERT_TRUE(wait_screen(s, worked, {15, 1}));
    ASSERT_TRUE(wait_key_mode(s));
    s.type(key::escape);
    EXPECT_EQ(s.wait_exit(), Exit::code(0)) << s.dump();
}

// ---------------------------------------------------------------------------------------------
// End of input at a prompt (Ctrl-D): the dialogue ends at once, the cursor on a fresh line.

TEST(EndOfInput, CtrlDAtThePromptForA) {
    Screen s({prog});
    ASSERT_TRUE(answer(s, 5, "a:", key::ctrl_d));
    EXPECT_EQ(s.wait_exit(), Exit::code(0)) << s.dump();
    EXPECT_TRUE(screen_is(s, concat(head, {"a:"}), {6, 1}));
}

TEST(EndOfInput, CtrlDAtThePromptForC) {
    Screen s({prog});
    ASSERT_TRUE(answer(s, 5, "a:", "1" + enter));
    ASSERT_TRUE(answer(s, 6, "b:", "-3" + enter));
    ASSERT_TRUE(answer(s, 7, "c:", key::ctrl_d));
    EXPECT_EQ(s.wait_exit(), Exit::code(0)) << s.dump();
    EXPECT_TRUE(screen_is(s, concat(head, {"a:1", "b:-3", "c:"}), {8, 1}));
}

// Ctrl-D within a line ends it without a line feed, a second one ends the input: the report
// starts on a row of its own all the same.
TEST(EndOfInput, CtrlDWithinTheLineForC) {
    Screen s({prog});
    ASSERT_TRUE(answer(s, 5, "a:", "1" + enter));
    ASSERT_TRUE(answer(s, 6, "b:", "-3" + enter));
    ASSERT_TRUE(answer(s, 7, "c:", std::string("12") + key::ctrl_d + key::ctrl_d));
    EXPECT_EQ(s.wait_exit(), Exit::code(0)) << s.dump();
    EXPECT_TRUE(
        screen_is(s, concat(head, {"a:1", "b:-3", "c:12", "d=-39.000000", d_neg, "", menu1, menu2}),
                  {13, 1}));
}

// The same typed ahead, at the closing key of the pass before.
TEST(EndOfInput, CtrlDWithinALineTypedAhead) {
    Screen s({prog});
    ASSERT_TRUE(worked_example(s));
    s.type(" 1" + enter + "-3" + enter + "12" + key::ctrl_d + key::ctrl_d);
    EXPECT_EQ(s.wait_exit(), Exit::code(0)) << s.dump();
    EXPECT_TRUE(
        screen_is(s, concat(head, {"a:1", "b:-3", "c:12", "d=-39.000000", d_neg, "", menu1, menu2}),
                  {13, 1}));
}

// ---------------------------------------------------------------------------------------------
// Standard input redirected: the lines come from the pipe, the key from the terminal.

// A pipe that stays open after its lines, as a program that is still running keeps it, and that
// holds nothing of the terminal.
std::vector<std::string> piped_open(const std::string &lines) {
    return {"bash", "-c",
            "exec \"$0\" < <(printf '" + lines + "'; exec sleep 120 </dev/null 2>/dev/null)", prog};
}

TEST(RedirectedInput, LinesFromThePipeKeyFromTheTerminal) {
    Screen s(piped_open("1\\n2\\n1\\n1\\n-3\\n2\\n"));
    const termios before = s.initial_settings();
    // No echo of piped lines: the prompts and the report follow one another on row 5.
    ASSERT_TRUE(wait_screen(
        s, concat(head, {"a:b:c:d=0.000000", d_zero, "s1=s2=-1.000000", "", menu1, menu2}),
        {11, 1}));
    ASSERT_TRUE(wait_key_mode(s));
    // Space on the terminal; the pipe still holds the second equation.
    s.type(" ");
    // The screen first: until it shows the second pass, key mode may still be the first one's.
    ASSERT_TRUE(wait_screen(
        s,
        concat(head, {"a:b:c:d=1.000000", d_pos, "s1=1.000000", "s2=2.000000", "", menu1, menu2}),
        {12, 1}));
    ASSERT_TRUE(wait_key_mode(s));
    s.type(key::up);
    EXPECT_EQ(s.wait_exit(), Exit::code(0)) << s.dump();
    EXPECT_TRUE(e2e::same_settings(before, s.settings()))
        << "before " << e2e::describe(before) << "\nafter  " << e2e::describe(s.settings());
}

TEST(RedirectedInput, PipeThatHasEndedIsNoReasonToWait) {
    // No later equation can come, so the key is not awaited and the result stays on the screen.
    // The pipe's writer has closed it before the program starts: a writer still running at the
    // menu would be a reason to wait.
    Screen s({"python3", "-c",
              "import os, sys\n"
              "r, w = os.pipe()\n"
              "os.write(w, b'1\\n-3\\n2\\n')\n"
              "os.close(w)\n"
              "os.dup2(r, 0)\n"
              "os.execv(sys.argv[1], sys.argv[1:])\n",
              prog});
    EXPECT_EQ(s.wait_exit(), Exit::code(0)) << s.dump();
    EXPECT_TRUE(screen_is(
        s,
        concat(head, {"a:b:c:d=1.000000", d_pos, "s1=1.000000", "s2=2.000000", "", menu1, menu2}),
        {12, 1}));
}

TEST(RedirectedInput, CtrlCRestoresTheTerminal) {
    Screen s(piped_open("1\\n-3\\n2\\n"));
    const termios before = s.initial_settings();
    ASSERT_TRUE(wait_key_mode(s));
    s.type(key::ctrl_c);
    EXPECT_EQ(s.wait_exit(), Exit::killed(SIGINT)) << s.dump();
    ASSERT_TRUE(s.output_closed()); // the program too has let go of the terminal
    EXPECT_TRUE(e2e::same_settings(before, s.settings()))
        << "before " << e2e::describe(before) << "\nafter  " << e2e::describe(s.settings());
}

// ---------------------------------------------------------------------------------------------
// Terminals that cannot clear: not one control sequence, passes follow one another.

class CannotClear : public ::testing::TestWithParam<std::optional<std::string>> {};

TEST_P(CannotClear, NoControlSequences) {
    Screen s({prog}, {{"TERM", GetParam()}});
    ASSERT_TRUE(worked_example(s));
    s.type(" ");
    const std::vector<std::string> both = concat(worked, {"", banner1, banner2, "", "a:"});
    ASSERT_TRUE(wait_screen(s, both, {19, 3}));
    s.type(key::ctrl_d);
    EXPECT_EQ(s.wait_exit(), Exit::code(0)) << s.dump();
    EXPECT_TRUE(screen_is(s, both, {20, 1}));
    EXPECT_EQ(s.output().find('\x1b'), std::string::npos) << s.output();
}

INSTANTIATE_TEST_SUITE_P(Term, CannotClear,
                         ::testing::Values(std::optional<std::string>("dumb"), std::nullopt,
                                           std::optional<std::string>("no-such-terminal"),
                                           std::optional<std::string>("")),
                         [](const auto &test) {
                             if (!test.param) return std::string("Unset");
                             if (test.param->empty()) return std::string("Empty");
                             std::string n;
                             for (char c : *test.param)
                                 if (std::isalnum(static_cast<unsigned char>(c))) n += c;
                             return n;
                         });

// Terminal types that can clear, each with the clear string of its own entry (vt100's carries
// a padding delay, which is no text to write). Every pass clears once, and nothing else is a
// control sequence: in particular no erasing of the scrollback.
struct Clearing {
    std::string term;
    std::string clear;
};

void PrintTo(const Clearing &c, std::ostream *os) {
    *os << c.term;
}

class ClearsByItsType : public ::testing::TestWithParam<Clearing> {};

TEST_P(ClearsByItsType, EveryPass) {
    Screen s({prog}, {{"TERM", GetParam().term}});
    ASSERT_TRUE(worked_example(s));
    s.type(" ");
    ASSERT_TRUE(wait_screen(s, concat(head, {"a:"}), {5, 3}));
    s.type(key::ctrl_d);
    EXPECT_EQ(s.wait_exit(), Exit::code(0)) << s.dump();
    const std::string out = s.output();
    const std::string &clear = GetParam().clear;
    EXPECT_EQ(out.substr(0, clear.size() + 2), clear + "\r\n");
    const std::size_t second = out.find(clear, 1);
    ASSERT_NE(second, std::string::npos) << out;
    EXPECT_EQ(out.substr(second - 2, clear.size() + 4), "\r\n" + clear + "\r\n");
    // Nothing else of the kind: all the rest is plain text and line ends.
    std::string rest =
        out.substr(clear.size(), second - clear.size()) + out.substr(second + clear.size());
    EXPECT_EQ(rest.find('\x1b'), std::string::npos) << rest;
}

INSTANTIATE_TEST_SUITE_P(Term, ClearsByItsType,
                         ::testing::Values(Clearing{"xterm-256color", "\x1b[H\x1b[2J"},
                                           Clearing{"xterm", "\x1b[H\x1b[2J"},
                                           Clearing{"linux", "\x1b[H\x1b[J"},
                                           Clearing{"screen", "\x1b[H\x1b[J"},
                                           Clearing{"vt100", "\x1b[H\x1b[J"}),
                         [](const auto &test) {
                             std::string n;
                             for (char c : test.param.term)
                                 if (std::isalnum(static_cast<unsigned char>(c))) n += c;
                             return n;
                         });

// ---------------------------------------------------------------------------------------------
// Standard output not a terminal: the dialogue goes to the file as plain text, the key still
// comes from the terminal.

TEST(OutputNotATerminal, PlainTextOnly) {
    char dir[] = "/tmp/secondogrado-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string file = std::string(dir) + "/out";
    Screen s({"sh", "-c", "\"$0\" >\"$1\"; echo \"status=$?\"", prog, file});
    // No prompt can be seen: the lines are typed ahead, as the terminal allows.
    s.type("1" + enter + "-3" + enter + "2" + enter);
    ASSERT_TRUE(wait_key_mode(s));
    s.type(" ");
    ASSERT_TRUE(s.wait_line_mode()) << s.dump();
    s.type(key::ctrl_d);
    EXPECT_EQ(s.wait_exit(), Exit::code(0)) << s.dump();
    EXPECT_TRUE(screen_is(s, {"1", "-3", "2", "status=0"}));

    std::ifstream in(file, std::ios::binary);
    const std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string pass = "\nProgramma per risolvere equazioni di 2\u00b0 grado"
                             "\nEquazione nella forma ax\u00b2+ bx + c = 0\n\n";
    EXPECT_EQ(got, pass + "a:b:c:d=1.000000\n" + d_pos + "\ns1=1.000000\ns2=2.000000\n\n" + menu1 +
                       "\n" + menu2 + "\n" + pass + "a:\n");
    std::remove(file.c_str());
    rmdir(dir);
}

} // namespace
