// The dialogue loop: one equation per pass, its texts, the closing key, and the way it ends.

#include "core/dialogue.h"

#include "core/arithmetic.h"
#include "core/console.h"
#include "core/display.h"
#include "core/entry.h"
#include "core/line_input.h"

#include <cstring>

namespace {

// The report's blank row and the two menu lines; the menu lines alone are what is shown again.
constexpr std::string_view menu =
    "\n\n*   Space   *         Altro numero\n*   Altro tasto   *     Fine\n";
constexpr std::string_view menu_lines = menu.substr(2);

// A formatted print of one number: the text, then the number in the six-decimal display.
void print(const char *text, double v) {
    char line[16 + decimal::kFixed6Max];
    const std::size_t n = std::strlen(text);
    std::memcpy(line, text, n);
    const char *end = six_decimals(line + n, line + sizeof line, v);
    console::write(std::string_view(line, static_cast<std::size_t>(end - line)));
}

// The status the program ends with: output that never reached the screen is a failure.
int finish() {
    return console::flush() ? 0 : 1;
}

// At end of input no later entry can take a character: no half-entered equation is solved, and
// the shell gets its prompt on a fresh line. A line too long to hold, or a read that failed, is
// no end of input but a failure: the run ends there, with all the output so far and the reason.
int input_ended(const LineInput &input) {
    switch (input.failure()) {
    case LineInput::Failure::none:
        // Not where the console found the input failed (a read error, the terminal gone): the
        // output so far stays as it is, and the reason follows it.
        if (console::flush()) console::write("\n");
        break;
    case LineInput::Failure::too_long:
        static_assert(LineInput::kLongestLine == std::size_t{16} << 20, "the reason names it");
        console::fail_input("a line is longer than 16 MiB");
        break;
    case LineInput::Failure::no_memory:
        console::fail_input("out of memory for a long line");
        break;
    }
    return finish();
}

// The discriminant, the case it decides and the real roots, in the texts of the dialogue.
void report(double a, double b, double c) {
    // Stored as a double: the one rounding of the extended discriminant.
    const double d = static_cast<double>(deter(a, b, c));
    print("d=", d);
    // Three separate exact tests on the stored double; exactly one applies to a finite d.
    if (d == 0) {
        console::write("\nd=0 -> s1=s2=(-b-sqrt(d))/(2*a)");
        const double sol_a = root_minus(a, b, d);
        print("\ns1=s2=", sol_a);
        console::equation(a, b, c, d, 1, sol_a, sol_a);
    }
    if (d > 0) {
        console::write("\nd>0 -> s1<>s2 s1=(-b-sqrt(d))/(2*a) s2=(-b+sqrt(d))/(2*a)");
        const double sol_a = root_minus(a, b, d);
        const double sol_b = root_plus(a, b, d);
        print("\ns1=", sol_a);
        print("\ns2=", sol_b);
        console::equation(a, b, c, d, 2, sol_a, sol_b);
    }
    if (d < 0) {
        console::write("\nd<0 -> Sol.complesse");
        console::equation(a, b, c, d, 0, 0, 0);
    }
}

} // namespace

int dialogue() {
    // The one input buffer of the whole run: what a pass leaves pending is the next pass's.
    // Where the key comes from a keyboard, lines may be taken in pieces; where it is the byte
    // after the line, the line is held whole.
    // An entry's four characters are the console's: bytes, or UTF-8 sequences.
    LineInput input(console::has_keyboard() ? LineInput::Lines::in_pieces : LineInput::Lines::whole,
                    console::has_keyboard() ? LineInput::kRoom : LineInput::kLongestLine,
                    console::characters());
    for (;;) {
        console::clear();
        console::write("\nProgramma per risolvere equazioni di 2° grado");
        console::write("\nEquazione nella forma ax²+ bx + c = 0\n\n");

        double a = 0;
        while (a == 0) {
            const std::optional<double> v = inserisci('a', input);
            if (!v) return input_ended(input);
            a = *v;
        }
        const std::optional<double> b = inserisci('b', input);
        if (!b) return input_ended(input);
        const std::optional<double> c = inserisci('c', input);
        if (!c) return input_ended(input);

        report(a, *b, *c);
        if (!console::write(menu)) return 1;
        // Once the input has ended no later pass could take a coefficient, so there is nothing
        // to wait for: the end counts as another key. Where there is no keyboard, the key is
        // the next byte of standard input, and its end is another key too; a keyboard that has
        // gone (the terminal closed) is a failure, as it is at a prompt. The console makes the
        // menu visible before either wait.
        if (input.ended()) return finish();
        if (console::has_keyboard()) {
            const int key = console::read_key(menu_lines);
            if (key < 0) return 1;
            if (key != ' ') return finish();
        } else if (input.next_byte() != ' ') {
            return finish();
        }
    }
}
