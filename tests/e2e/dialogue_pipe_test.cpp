// Runs through pipes with no terminal at all: the program behaves as if the same lines and keys
// were typed, the key being the next character after the last line taken.
#include "detached.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

namespace {

using e2e::Exit;

const std::string prog = SECONDOGRADO;

const std::string banner = "\nProgramma per risolvere equazioni di 2\u00b0 grado"
                           "\nEquazione nella forma ax\u00b2+ bx + c = 0\n\n";
const std::string menu = "\n\n*   Space   *         Altro numero\n*   Altro tasto   *     Fine\n";
const std::string d_zero = "\nd=0 -> s1=s2=(-b-sqrt(d))/(2*a)";
const std::string d_pos = "\nd>0 -> s1<>s2 s1=(-b-sqrt(d))/(2*a) s2=(-b+sqrt(d))/(2*a)";
const std::string d_neg = "\nd<0 -> Sol.complesse";

// The report of the worked example 1, -3, 2 after its prompts.
const std::string worked = "d=1.000000" + d_pos + "\ns1=1.000000\ns2=2.000000" + menu;

struct Piped {
    std::string name;
    std::string input;
    std::string output;
};

void PrintTo(const Piped &p, std::ostream *os) {
    *os << p.name;
}

class ThroughAPipe : public ::testing::TestWithParam<Piped> {};

TEST_P(ThroughAPipe, ExactOutput) {
    const e2e::Run r = e2e::run_detached({prog}, GetParam().input);
    EXPECT_EQ(r.exit, Exit::code(0));
    EXPECT_EQ(r.output, GetParam().output);
    EXPECT_EQ(r.errors, "");
}

INSTANTIATE_TEST_SUITE_P(
    Dialogue, ThroughAPipe,
    ::testing::Values(
        Piped{"WorkedExample", "1\n-3\n2\nx", banner + "a:b:c:" + worked},
        Piped{"EndOfInputAsTheKey", "1\n-3\n2\n", banner + "a:b:c:" + worked},
        Piped{"EscapeAsTheKey", "1\n-3\n2\n\x1b", banner + "a:b:c:" + worked},
        // A multi-byte key is its first byte: the rest is never looked at.
        Piped{"ArrowAsTheKey", "1\n-3\n2\n\x1b[A 1\n2\n1\n", banner + "a:b:c:" + worked},
        Piped{"RepeatedRoot", "1\n2\n1\n",
              banner + "a:b:c:d=0.000000" + d_zero + "\ns1=s2=-1.000000" + menu},
        Piped{"ComplexRoots", "1\n0\n1\n", banner + "a:b:c:d=-4.000000" + d_neg + menu},
        Piped{"AAskedAgain", "0\nx\n\n1\n-3\n2\n", banner + "a:a:a:a:b:c:" + worked},
        Piped{"CrLfLines", "1\r\n-3\r\n2\r\nx", banner + "a:b:c:" + worked},
        Piped{"LastLineWithoutLineFeed", "1\n-3\n2", banner + "a:b:c:" + worked},
        Piped{"SpaceThenSecondPass", "1\n-3\n2\n 1\n2\n1\nq",
              banner + "a:b:c:" + worked + banner + "a:b:c:d=0.000000" + d_zero +
                  "\ns1=s2=-1.000000" + menu},
        // Four characters for b: c takes the pending line feed at once; the key is the next
        // character after that line.
        Piped{"FourCharactersLeaveTheLineFeed", "1\n-2.5\n3\n",
              banner + "a:b:c:d=6.250000" + d_pos + "\ns1=0.000000\ns2=2.500000" + menu},
        // c takes 2.5e; "1" and its line feed are the first entry of the next pass.
        Piped{"RestOfTheLineToTheNextPass", "1\n0\n2.5e1\n -3\n2\nq",
              banner + "a:b:c:d=-10.000000" + d_neg + menu + banner + "a:b:c:" + worked},
        Piped{"LineFeedToTheNextPass", "1\n0\n-2.5\n 1\n-3\n2\nq",
              banner + "a:b:c:d=10.000000" + d_pos + "\ns1=-1.581139\ns2=1.581139" + menu + banner +
                  "a:a:b:c:" + worked},
        // End of input at a prompt: no further prompt, the output ends on a fresh line.
        Piped{"NoInputAtAll", "", banner + "a:\n"},
        Piped{"EndOfInputAtC", "1\n-3\n", banner + "a:b:c:\n"},
        Piped{"EndOfInputWhileAIsAskedAgain", "0\n0\n", banner + "a:a:a:\n"},
        Piped{"EndOfInputInTheNextPass", "1\n-3\n2\n ",
              banner + "a:b:c:" + worked + banner + "a:\n"}),
    [](const auto &test) { return test.param.name; });

// A line far longer than any read: the entry takes four characters of it and the rest stays
// pending as one line, four characters per entry, up to its line feed; only the character
// after the line is the key.
TEST(LongLine, StaysPending) {
    // c is 2000 from "2000"; the 99996 zeros left are 24999 entries of 0 for a in the next pass,
    // the line feed one more, and then a is 1.
    const std::string line = "2" + std::string(99999, '0') + "\n";
    const e2e::Run r = e2e::run_detached({prog}, "1\n-3\n" + line + " 1\n-3\n2\nq");
    EXPECT_EQ(r.exit, Exit::code(0));
    std::string prompts;
    for (int i = 0; i < 24999 + 1 + 1; ++i) prompts += "a:";
    const std::string want =
        banner + "a:b:c:d=-7991.000000" + d_neg + menu + banner + prompts + "b:c:" + worked;
    EXPECT_EQ(r.output.size(), want.size());
    EXPECT_TRUE(r.output == want)
        << "output differs from the expected one at byte "
        << std::mismatch(want.begin(), want.end(), r.output.begin(), r.output.end()).first -
               want.begin();
}

// The key is the character after the whole line, not the one after what the entry took: here
// the blanks left in the line would read as Space.
TEST(LongLine, KeyAfterTheWholeLine) {
    const std::string line = "2" + std::string(99999, ' ') + "\n";
    const e2e::Run r = e2e::run_detached({prog}, "1\n-3\n" + line + "x");
    EXPECT_EQ(r.exit, Exit::code(0));
    EXPECT_EQ(r.output, banner + "a:b:c:" + worked);
}

} // namespace
