// What the conversions cost: an entry's text (at most four characters) to its double, and a
// double to the six-decimal text of the display.
//
//   build-bench/bench/conversion_bench [--benchmark_repetitions=5 ...]
#include "core/display.h"
#include "core/entry.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Entries as they are typed: integers, decimals, exponents of either sign, signs, blanks, and
// texts that are no number.
const std::vector<std::string> &entries() {
    static const std::vector<std::string> all = [] {
        std::vector<std::string> v = {"2",    "-3",   ".05",  "",     "x",   "3x",   "1,5",
                                      "1e9",  "7e",   "-2.5", "2.5e", "inf", "9999", "-999",
                                      "1e-9", "9e99", ".001", " 123", "-.5", "1E+2", "0"};
        std::mt19937 rng(11);
        std::uniform_int_distribution<int> digits(-999, 9999), exponent(-9, 9), form(0, 2);
        char s[16];
        while (v.size() < 1024) { // a power of two, so that the loop picks one with a mask
            const int f = form(rng);
            if (f == 0) std::snprintf(s, sizeof s, "%d", digits(rng));
            if (f == 1) std::snprintf(s, sizeof s, "%de%d", digits(rng) % 10, exponent(rng));
            if (f == 2) std::snprintf(s, sizeof s, "%.3f", digits(rng) / 1000.0);
            v.emplace_back(s, std::min<std::size_t>(4, std::strlen(s)));
        }
        return v;
    }();
    return all;
}

void entry_mix(benchmark::State &state) {
    const std::vector<std::string> &texts = entries();
    std::size_t i = 0;
    for (auto _ : state) {
        const std::string &t = texts[i++ & (texts.size() - 1)];
        benchmark::DoNotOptimize(parse_coefficient(t.data(), t.size()));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(entry_mix)->Name("entry/four_characters_mix");

// One text over and over: the slowest paths an entry can take.
void entry_one(benchmark::State &state, const char *text) {
    const std::size_t n = std::strlen(text);
    for (auto _ : state) {
        benchmark::DoNotOptimize(text);
        benchmark::DoNotOptimize(parse_coefficient(text, n));
    }
}
BENCHMARK_CAPTURE(entry_one, one, "9999")->Name("entry/9999");
BENCHMARK_CAPTURE(entry_one, tiny, "1e-9")->Name("entry/1e-9");
BENCHMARK_CAPTURE(entry_one, huge, "9e99")->Name("entry/9e99");
BENCHMARK_CAPTURE(entry_one, large, "5e40")->Name("entry/5e40");
BENCHMARK_CAPTURE(entry_one, fraction, ".001")->Name("entry/.001");

// Numbers as the dialogue shows them: discriminants and roots of equations whose coefficients
// are entries, so mostly of a few digits before the point, some tiny, some large.
const std::vector<double> &shown() {
    static const std::vector<double> all = [] {
        std::vector<double> v;
        const std::vector<std::string> &texts = entries();
        // As many as the entries, a power of two, so that the loop picks one with a mask.
        for (std::size_t i = 0; v.size() < texts.size(); i = (i + 3) % (texts.size() - 2)) {
            const double a = parse_coefficient(texts[i].data(), texts[i].size());
            const double b = parse_coefficient(texts[i + 1].data(), texts[i + 1].size());
            const double c = parse_coefficient(texts[i + 2].data(), texts[i + 2].size());
            const double d = b * b - 4 * a * c;
            v.push_back(d);
            if (a != 0 && d >= 0 && v.size() < texts.size())
                v.push_back((-b - __builtin_sqrt(d)) / (2 * a));
        }
        return v;
    }();
    return all;
}

void display_mix(benchmark::State &state) {
    const std::vector<double> &values = shown();
    char buf[decimal::kFixed6Max];
    std::size_t i = 0;
    for (auto _ : state) {
        const double v = values[i++ & (values.size() - 1)];
        benchmark::DoNotOptimize(six_decimals(buf, buf + sizeof buf, v));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(display_mix)->Name("display/dialogue_mix");

void display_one(benchmark::State &state, double v) {
    char buf[decimal::kFixed6Max];
    for (auto _ : state) {
        benchmark::DoNotOptimize(v);
        benchmark::DoNotOptimize(six_decimals(buf, buf + sizeof buf, v));
        benchmark::ClobberMemory();
    }
}
BENCHMARK_CAPTURE(display_one, root, -1234.5678901234)->Name("display/-1234.567890");
BENCHMARK_CAPTURE(display_one, tiny, 1e-300)->Name("display/1e-300");
BENCHMARK_CAPTURE(display_one, large, 9e30)->Name("display/9e30");

} // namespace

BENCHMARK_MAIN();
