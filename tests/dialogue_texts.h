// The dialogue's texts as the C++ tests expect them, in UTF-8: whole, as written to a pipe, and
// row by row, as a screen shows them. (The oracle in tests/oracle keeps its own copy on purpose:
// it is the independent reference.)
#pragma once

#include <string>

namespace texts {

inline const std::string banner1 = "Programma per risolvere equazioni di 2° grado";
inline const std::string banner2 = "Equazione nella forma ax²+ bx + c = 0";
inline const std::string menu1 = "*   Space   *         Altro numero";
inline const std::string menu2 = "*   Altro tasto   *     Fine";
inline const std::string d_zero = "d=0 -> s1=s2=(-b-sqrt(d))/(2*a)";
inline const std::string d_pos = "d>0 -> s1<>s2 s1=(-b-sqrt(d))/(2*a) s2=(-b+sqrt(d))/(2*a)";
inline const std::string d_neg = "d<0 -> Sol.complesse";

// As written, from the start of a pass and after its report.
inline const std::string banner = "\n" + banner1 + "\n" + banner2 + "\n\n";
inline const std::string menu = "\n\n" + menu1 + "\n" + menu2 + "\n";

// The reports of 1, -3, 2 (two roots) and of 1, 2, 1 (one repeated root), from "d=" on.
inline const std::string two_roots = "d=1.000000\n" + d_pos + "\ns1=1.000000\ns2=2.000000";
inline const std::string repeated_root = "d=0.000000\n" + d_zero + "\ns1=s2=-1.000000";

inline std::string repeat(const std::string &s, std::size_t n) {
    std::string r;
    r.reserve(s.size() * n);
    for (std::size_t i = 0; i < n; ++i) r += s;
    return r;
}

} // namespace texts
