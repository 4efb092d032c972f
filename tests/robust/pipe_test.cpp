// Hostile input through a pipe, with no terminal at all: each run must end by itself with status
// 0 and show exactly the dialogue that the bytes drive, however odd they are.
#include "dialogue_texts.h"
#include "detached.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using namespace texts;
using namespace std::chrono_literals;
using namespace std::string_literals;

// Not a speed goal: only a run that is stuck reaches it.
constexpr auto kScadenza = 60s;

e2e::Run esegui(const std::string &input) {
    return e2e::run_detached({SECONDOGRADO}, input, {}, kScadenza);
}

struct Caso {
    const char *nome;
    std::string input;
    std::string output;
};

void PrintTo(const Caso &c, std::ostream *os) {
    *os << c.nome;
}

class Tubo : public ::testing::TestWithParam<Caso> {};

TEST_P(Tubo, FinisceDaSolo) {
    const Caso &c = GetParam();
    const e2e::Run r = esegui(c.input);
    EXPECT_EQ(r.exit, e2e::Exit::code(0)) << c.nome;
    EXPECT_TRUE(r.output == c.output)
        << c.nome << ": " << r.output.size() << " bytes written, " << c.output.size()
        << " expected; last ones: "
        << r.output.substr(r.output.size() - std::min<std::size_t>(r.output.size(), 200));
    EXPECT_EQ(r.errors, "") << c.nome;
}

const std::size_t kMiB = 1 << 20;
const std::size_t kMilione = 1000000;

INSTANTIATE_TEST_SUITE_P(
    Ingressi, Tubo,
    ::testing::Values(
        // A NUL ends no text: "1\0" reads as 1, "-3\0\n" is a whole entry of four, and a NUL
        // as the closing key is another key.
        Caso{"nul", "\0\n1\0\n-3\0\n2\0\n\0"s, banner + "a:a:b:c:" + two_roots + menu},
        // Bytes that are no UTF-8 are no number; as the key they end the program.
        Caso{"utf8_non_valido", "\xff\xfe\xfd\n\xc3(\n\xe2\x82\n1\n-3\n2\n\x80",
             banner + "a:a:a:a:b:c:" + two_roots + menu},
        // CR LF reads as LF; the rest of the line with the space is the next pass's first
        // (empty) entry.
        Caso{"cr_lf", "1\r\n-3\r\n2\r\n \r\n1\r\n2\r\n1\r\nx",
             banner + "a:b:c:" + two_roots + menu + banner + "a:a:b:c:" + repeated_root + menu},
        // One line of 10 MiB: three entries of four characters (1000, 0, 0) and the key after
        // the whole line, which is the end of input.
        Caso{"riga_di_10_mib_di_cifre", "1" + std::string(10 * kMiB - 2, '0') + "\n",
             banner + "a:b:c:d=0.000000\nd=0 -> s1=s2=(-b-sqrt(d))/(2*a)\ns1=s2=0.000000" + menu},
        // One line of 10 MiB that is no number: a is asked once per four characters, then the
        // input ends at the prompt.
        Caso{"riga_di_10_mib_di_lettere", std::string(10 * kMiB, 'x'),
             banner + repeat("a:", 10 * kMiB / 4 + 1) + "\n"},
        // A million empty lines while a is asked, then an equation.
        Caso{"un_milione_di_righe_vuote", std::string(kMilione, '\n') + "1\n2\n1\nq",
             banner + repeat("a:", kMilione + 1) + "b:c:" + repeated_root + menu},
        // The same, then the end of input at the prompt.
        Caso{"un_milione_di_righe_vuote_e_fine", std::string(kMilione, '\n'),
             banner + repeat("a:", kMilione + 1) + "\n"}));

// End of input after every prefix of a two-pass session: the run ends at once with status 0,
// at a prompt (closed by a line feed) or at the closing key. Cut after a whole line or a key, it
// has written just what the full session writes up to there; cut within a line, that piece is the
// last line, so the run agrees with the full session up to the previous cut of that kind.
TEST(Tubo, FineDellIngressoAOgniByte) {
    const std::string sessione = "1\n-3\n2\n -1\n0\n4\nq";
    const e2e::Run intera = esegui(sessione);
    ASSERT_EQ(intera.exit, e2e::Exit::code(0));
    ASSERT_EQ(intera.output, banner + "a:b:c:" + two_roots + menu + banner + "a:b:c:" +
                                 "d=16.000000\nd>0 -> s1<>s2 s1=(-b-sqrt(d))/(2*a) "
                                 "s2=(-b+sqrt(d))/(2*a)\ns1=2.000000\ns2=-2.000000" +
                                 menu);
    const std::string &piena = intera.output;
    std::size_t comune = 0; // what the run at the last clean cut had written
    for (std::size_t k = 0; k < sessione.size(); ++k) {
        const bool netto =
            k == 0 || sessione[k - 1] == '\n' || (k >= 2 && sessione.compare(k - 2, 2, "\n ") == 0);
        const e2e::Run r = esegui(sessione.substr(0, k));
        const std::string &o = r.output;
        EXPECT_EQ(r.exit, e2e::Exit::code(0)) << "after " << k << " bytes";
        const auto finisce = [&](const std::string &s) {
            return o.size() >= s.size() && o.compare(o.size() - s.size(), s.size(), s) == 0;
        };
        const bool al_prompt = finisce(":\n");
        EXPECT_TRUE(al_prompt || finisce(menu)) << "after " << k << " bytes:\n" << o;
        const std::size_t scritti = o.size() - (al_prompt ? 1 : 0);
        if (netto) {
            EXPECT_EQ(o.substr(0, scritti), piena.substr(0, scritti)) << "after " << k << " bytes";
            EXPECT_GE(scritti, comune) << "after " << k << " bytes";
            comune = scritti;
        } else {
            EXPECT_EQ(o.substr(0, comune), piena.substr(0, comune)) << "after " << k << " bytes";
        }
    }
}

} // namespace
