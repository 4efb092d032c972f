// What the program writes where standard output is no terminal (no clear sequence), in UTF-8,
// for the pieces the robustness tests put together.
#pragma once

#include <string>

namespace attese {

inline const std::string banner = "\nProgramma per risolvere equazioni di 2° grado"
                                  "\nEquazione nella forma ax²+ bx + c = 0\n\n";
inline const std::string menu = "\n\n*   Space   *         Altro numero\n"
                                "*   Altro tasto   *     Fine\n";

// The report of 1, -3, 2 and of 1, 2, 1, after the discriminant's own "d=".
inline const std::string due_radici =
    "d=1.000000\nd>0 -> s1<>s2 s1=(-b-sqrt(d))/(2*a) s2=(-b+sqrt(d))/(2*a)"
    "\ns1=1.000000\ns2=2.000000";
inline const std::string radice_doppia = "d=0.000000\nd=0 -> s1=s2=(-b-sqrt(d))/(2*a)"
                                         "\ns1=s2=-1.000000";

inline std::string volte(const std::string &s, std::size_t n) {
    std::string r;
    r.reserve(s.size() * n);
    for (std::size_t i = 0; i < n; ++i) r += s;
    return r;
}

} // namespace attese
