// The dialogue loop: one equation per pass, its texts, and the closing key.

#include "arithmetic.h"
#include "console.h"
#include "display.h"
#include "entry.h"
#include "line_input.h"

#include <string>

namespace {

// A formatted print of one number: the text, then the number in the six-decimal display.
void stampa(std::string_view testo, double v) {
    char cifre[kMaxSeiDecimali];
    std::string riga(testo);
    riga.append(cifre, sei_decimali(cifre, cifre + sizeof cifre, v));
    scrivi(riga);
}

} // namespace

int main() {
    console_apri();
    for (;;) {
        double a = 0, b = 0, c = 0;
        pulisci();
        scrivi("\nProgramma per risolvere equazioni di 2° grado");
        scrivi("\nEquazione nella forma ax²+ bx + c = 0\n\n");

        while (a == 0) a = inserisci('a');
        b = inserisci('b');
        c = inserisci('c');

        const double d = deter(a, b, c);
        stampa("d=", d);
        // Three separate exact tests on the stored double; exactly one applies to a finite d.
        if (d == 0) {
            scrivi("\nd=0 -> s1=s2=(-b-sqrt(d))/(2*a)");
            const double sol_a = radice_meno(a, b, d);
            stampa("\ns1=s2=", sol_a);
        }
        if (d > 0) {
            scrivi("\nd>0 -> s1<>s2 s1=(-b-sqrt(d))/(2*a) s2=(-b+sqrt(d))/(2*a)");
            const double sol_a = radice_meno(a, b, d);
            const double sol_b = radice_piu(a, b, d);
            stampa("\ns1=", sol_a);
            stampa("\ns2=", sol_b);
        }
        if (d < 0) scrivi("\nd<0 -> Sol.complesse");

        scrivi("\n\n*   Space   *         Altro numero\n");
        scrivi("*   Altro tasto   *     Fine\n");
        // Once the input has ended no later pass could take a coefficient, so there is nothing
        // to wait for: the end counts as another key.
        if (ingresso_finito() || leggi_tasto() != ' ') break;
    }
    esci(0);
}
