// What one equation costs the dialogue once its coefficients are read: the discriminant, both
// roots and the six-decimal display of the three numbers, with the x87 long double (where the
// target has one) and with the software extended type. The formulas are the program's own,
// instantiated for each type.
//
//   build-bench/bench/soft_bench [--benchmark_repetitions=5 ...]
#include "core/arithmetic_formulas.h"
#include "core/display.h"
#include "core/soft_extended.h"

#include <benchmark/benchmark.h>
#include <cfloat>
#include <cstdio>
#include <random>
#include <vector>

namespace {

struct Equation {
    double a, b, c;
};

// Equations as four-character entries give them, all with two real roots: the most work a pass
// can do. The same set for every type.
const std::vector<Equation> &equations() {
    static const std::vector<Equation> all = [] {
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> digits(-999, 9999), exponent(-3, 3);
        auto entry = [&] {
            char s[16];
            std::snprintf(s, sizeof s, "%de%d", digits(rng), exponent(rng));
            return std::strtod(s, nullptr);
        };
        std::vector<Equation> v;
        while (v.size() < 4096) {
            const Equation e{entry(), entry(), entry()};
            if (e.a != 0 && e.b * e.b - 4 * e.a * e.c > 0) v.push_back(e);
        }
        return v;
    }();
    return all;
}

template <class X> void arithmetic_only(benchmark::State &state) {
    const std::vector<Equation> &eq = equations();
    std::size_t i = 0;
    for (auto _ : state) {
        const Equation &e = eq[i++ % eq.size()];
        const double d = static_cast<double>(formulas::deter<X>(e.a, e.b, e.c));
        double s1 = 0, s2 = 0;
        if (d >= 0) s1 = formulas::root_minus<X>(e.a, e.b, d);
        if (d > 0) s2 = formulas::root_plus<X>(e.a, e.b, d);
        benchmark::DoNotOptimize(s1);
        benchmark::DoNotOptimize(s2);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

template <class X> void whole_equation(benchmark::State &state) {
    const std::vector<Equation> &eq = equations();
    char buf[decimal::kFixed6Max];
    std::size_t i = 0;
    for (auto _ : state) {
        const Equation &e = eq[i++ % eq.size()];
        const double d = static_cast<double>(formulas::deter<X>(e.a, e.b, e.c));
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
BENCHMARK_TEMPLATE(whole_equation, long double)->Name("equation/hardware_long_double");
BENCHMARK_TEMPLATE(arithmetic_only, long double)->Name("arithmetic/hardware_long_double");
#endif
BENCHMARK_TEMPLATE(whole_equation, soft_extended)->Name("equation/software_soft_extended");
BENCHMARK_TEMPLATE(arithmetic_only, soft_extended)->Name("arithmetic/software_soft_extended");

} // namespace

BENCHMARK_MAIN();
