// Hostile input through a pipe, with no terminal at all: each run must end by itself with status
// 0 and show exactly the dialogue that the bytes drive, however odd they are.
#include "detached.h"
#include "dialogue_texts.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using namespace texts;
using namespace std::chrono_literals;
using namespace std::string_literals;

// Not a speed goal: only a run that is stuck reaches it.
constexpr auto kDeadline = 60s;

e2e::Run run(const std::string &input) {
    return e2e::run_detached({SECONDOGRADO}, input, {}, kDeadline);
}

struct Case {
    const char *name;
    std::string input;
    std::string output;
};

void PrintTo(const Case &c, std::ostream *os) {
    *os << c.name;
}

class Pipe : public ::testing::TestWithParam<Case> {};

TEST_P(Pipe, EndsByItself) {
    const Case &c = GetParam();
    const e2e::Run r = run(c.input);
    EXPECT_EQ(r.exit, e2e::Exit::code(0)) << c.name;
    EXPECT_TRUE(r.output == c.output)
        << c.name << ": " << r.output.size() << " bytes written, " << c.output.size()
        << " expected; last ones: "
        << r.output.substr(r.output.size() - std::min<std::size_t>(r.output.size(), 200));
    EXPECT_EQ(r.errors, "") << c.name;
}

const std::size_t kMiB = 1 << 20;
const std::size_t kMillion = 1000000;

INSTANTIATE_TEST_SUITE_P(
    Inputs, Pipe,
    ::testing::Values(
        // A NUL ends no text: "1\0" reads as 1, "-3\0\n" is a whole entry of four, and a NUL
        // as the closing key is another key.
        Case{"nul", "\0\n1\0\n-3\0\n2\0\n\0"s, banner + "a:a:b:c:" + two_roots + menu},
        // Bytes that are no UTF-8 are no number; as the key they end the program.
        Case{"invalid_utf8", "\xff\xfe\xfd\n\xc3(\n\xe2\x82\n1\n-3\n2\n\x80",
             banner + "a:a:a:a:b:c:" + two_roots + menu},
        // CR LF reads as LF; the rest of the line with the space is the next pass's first
        // (empty) entry.
        Case{"cr_lf", "1\r\n-3\r\n2\r\n \r\n1\r\n2\r\n1\r\nx",
             banner + "a:b:c:" + two_roots + menu + banner + "a:a:b:c:" + repeated_root + menu},
        // One line of 10 MiB: three entries of four characters (1000, 0, 0) and the key after
        // the whole line, which is the end of input.
        Case{"line_of_10_mib_of_digits", "1" + std::string(10 * kMiB - 2, '0') + "\n",
             banner + "a:b:c:d=0.000000\nd=0 -> s1=s2=(-b-sqrt(d))/(2*a)\ns1=s2=0.000000" + menu},
        // The longest line held whole, 16 MiB and its line feed: its exact answer still.
        Case{"line_of_16_mib_of_digits", "1" + std::string(16 * kMiB - 1, '0') + "\n",
             banner + "a:b:c:d=0.000000\nd=0 -> s1=s2=(-b-sqrt(d))/(2*a)\ns1=s2=0.000000" + menu},
        // One line of 10 MiB that is no number: a is asked once per four characters, then the
        // input ends at the prompt.
        Case{"line_of_10_mib_of_letters", std::string(10 * kMiB, 'x'),
             banner + repeat("a:", 10 * kMiB / 4 + 1) + "\n"},
        // A million empty lines while a is asked, then an equation.
        Case{"a_million_empty_lines", std::string(kMillion, '\n') + "1\n2\n1\nq",
             banner + repeat("a:", kMillion + 1) + "b:c:" + repeated_root + menu},
        // The same, then the end of input at the prompt.
        Case{"a_million_empty_lines_then_the_end", std::string(kMillion, '\n'),
             banner + repeat("a:", kMillion + 1) + "\n"}));

// A line longer than the 16 MiB held for the key that follows it, or one that memory cannot
// hold: the run ends with status 1, all the output before that line, and one line saying why.
struct Unheld {
    const char *name;
    std::string shell; // run before the program, in sh
    std::string input;
    std::string output;
    std::string errors;
};

void PrintTo(const Unheld &u, std::ostream *os) {
    *os << u.name;
}

class LineNotHeld : public ::testing::TestWithParam<Unheld> {};

TEST_P(LineNotHeld, EndsWithStatusOneAndWhy) {
    const Unheld &u = GetParam();
#if defined(__SANITIZE_ADDRESS__)
    if (!u.shell.empty()) GTEST_SKIP() << "the sanitizers' own memory is beyond the limit";
#endif
    const e2e::Run r = e2e::run_detached({"sh", "-c", u.shell + "exec \"$0\"", SECONDOGRADO},
                                         u.input, {}, kDeadline);
    EXPECT_EQ(r.exit, e2e::Exit::code(1));
    EXPECT_TRUE(r.output == u.output)
        << r.output.size() << " bytes written, " << u.output.size() << " expected";
    EXPECT_EQ(r.errors, u.errors);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, LineNotHeld,
    ::testing::Values(
        Unheld{
            "one_byte_over_16_mib", "", std::string(16 * kMiB + 1, '0') + "\n1\n-3\n2\n",
            banner + "a:", "secondogrado: cannot read the input: a line is longer than 16 MiB\n"},
        Unheld{"after_a_pass", "", "1\n-3\n2\n " + std::string(17 * kMiB, 'x'),
               banner + "a:b:c:" + two_roots + menu + banner + "a:",
               "secondogrado: cannot read the input: a line is longer than 16 MiB\n"},
        // An address space too small for the line: the same clean end, not an abort.
        Unheld{"memory_exhausted", "ulimit -v 12000; ", "1\n-3\n2\n " + std::string(10 * kMiB, 'x'),
               banner + "a:b:c:" + two_roots + menu + banner + "a:",
               "secondogrado: cannot read the input: out of memory for a long line\n"}),
    [](const auto &test) { return std::string(test.param.name); });

// End of input after every prefix of a two-pass session: the run ends at once with status 0,
// at a prompt (closed by a line feed) or at the closing key. Cut after a whole line or a key, it
// has written just what the full session writes up to there; cut within a line, that piece is the
// last line, so the run agrees with the full session up to the previous cut of that kind.
TEST(Pipe, EndOfInputAfterEveryByte) {
    const std::string session = "1\n-3\n2\n -1\n0\n4\nq";
    const e2e::Run full = run(session);
    ASSERT_EQ(full.exit, e2e::Exit::code(0));
    ASSERT_EQ(full.output, banner + "a:b:c:" + two_roots + menu + banner + "a:b:c:" +
                               "d=16.000000\nd>0 -> s1<>s2 s1=(-b-sqrt(d))/(2*a) "
                               "s2=(-b+sqrt(d))/(2*a)\ns1=2.000000\ns2=-2.000000" +
                               menu);
    const std::string &complete = full.output;
    std::size_t common = 0; // what the run at the last clean cut had written
    for (std::size_t k = 0; k < session.size(); ++k) {
        const bool clean_cut =
            k == 0 || session[k - 1] == '\n' || (k >= 2 && session.compare(k - 2, 2, "\n ") == 0);
        const e2e::Run r = run(session.substr(0, k));
        const std::string &o = r.output;
        EXPECT_EQ(r.exit, e2e::Exit::code(0)) << "after " << k << " bytes";
        const auto ends_with = [&](const std::string &s) {
            return o.size() >= s.size() && o.compare(o.size() - s.size(), s.size(), s) == 0;
        };
        const bool at_prompt = ends_with(":\n");
        EXPECT_TRUE(at_prompt || ends_with(menu)) << "after " << k << " bytes:\n" << o;
        const std::size_t written = o.size() - (at_prompt ? 1 : 0);
        if (clean_cut) {
            EXPECT_EQ(o.substr(0, written), complete.substr(0, written))
                << "after " << k << " bytes";
            EXPECT_GE(written, common) << "after " << k << " bytes";
            common = written;
        } else {
            EXPECT_EQ(o.substr(0, common), complete.substr(0, common)) << "after " << k << " bytes";
        }
    }
}

} // namespace
