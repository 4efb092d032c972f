// What one equation costs the dialogue once its coefficients are read: the discriminant, both
// roots and the six-decimal display of the three numbers, with the x87 long double (where the
// target has one) and with the software extended type. The formulas are the program's own,
// instantiated for each type.
//
//   build-bench/bench/soft_bench [--benchmark_repetitions=5 ...]
#include "arithmetic_formulas.h"
#include "display.h"
#include "soft_extended.h"

#include <benchmark/benchmark.h>
#include <cfloat>
#include <cstdio>
#include <random>
#include <vector>

namespace {

struct Equazione {
    double a, b, c;
};

// Equations as four-character entries give them, all with two real roots: the most work a pass
// can do. The same set for every type.
const std::vector<Equazione> &equazioni() {
    static const std::vector<Equazione> tutte = [] {
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> cifre(-999, 9999), esponente(-3, 3);
        auto entrata = [&] {
            char s[16];
            std::snprintf(s, sizeof s, "%de%d", cifre(rng), esponente(rng));
            return std::strtod(s, nullptr);
        };
        std::vector<Equazione> v;
        while (v.size() < 4096) {
            const Equazione e{entrata(), entrata(), entrata()};
            if (e.a != 0 && e.b * e.b - 4 * e.a * e.c > 0) v.push_back(e);
        }
        return v;
    }();
    return tutte;
}

template <class X> void solo_aritmetica(benchmark::State &state) {
    const std::vector<Equazione> &eq = equazioni();
    std::size_t i = 0;
    for (auto _ : state) {
        const Equazione &e = eq[i++ % eq.size()];
        const double d = formulas::deter<X>(e.a, e.b, e.c);
        double s1 = 0, s2 = 0;
        if (d >= 0) s1 = formulas::root_minus<X>(e.a, e.b, d);
        if (d > 0) s2 = formulas::root_plus<X>(e.a, e.b, d);
        benchmark::DoNotOptimize(s1);
        benchmark::DoNotOptimize(s2);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

template <class X> void equazione_intera(benchmark::State &state) {
    const std::vector<Equazione> &eq = equazioni();
    char buf[kMaxSixDecimals];
    std::size_t i = 0;
    for (auto _ : state) {
        const Equazione &e = eq[i++ % eq.size()];
        const double d = formulas::deter<X>(e.a, e.b, e.c);
        benchmark::DoNotOptimize(six_decimals(buf, buf + sizeof buf, d));
        if (d >= 0) {
            const double s1 = formulas::root_minus<X>(e.a, e.b, d);
            benchmark::DoNotOptimize(six_decimals(buf, buf + sizeof buf, s1));
        }
        if (d > 0) {
            const double s2 = formulas::root_plus<X>(e.a, e.b, d);
            benchmark::DoNotOptimize(six_decimals(buf, buf + sizeof buf, s2));
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

#if LDBL_MANT_DIG == 64
BENCHMARK_TEMPLATE(equazione_intera, long double)->Name("equazione/hardware_long_double");
BENCHMARK_TEMPLATE(solo_aritmetica, long double)->Name("aritmetica/hardware_long_double");
#endif
BENCHMARK_TEMPLATE(equazione_intera, soft_extended)->Name("equazione/software_soft_extended");
BENCHMARK_TEMPLATE(solo_aritmetica, soft_extended)->Name("aritmetica/software_soft_extended");

} // namespace

BENCHMARK_MAIN();
