// The double comparisons GCC calls with -msoft-float, with libgcc's results, those the program
// links (==, < and >; != and the others would want theirs): the program must run on a 386
// without a coprocessor, so it has no floating-point instruction at all. The core computes in its
// software extended type and only compares doubles.
#include <cstdint>
#include <cstring>

namespace {

using u64 = std::uint64_t;

constexpr int kUnordered = 2;

// -1, 0 or 1 as x is below, equal to or above y; kUnordered where either is a NaN. -0 equals +0.
int compare(double x, double y) {
    u64 a, b;
    std::memcpy(&a, &x, sizeof a);
    std::memcpy(&b, &y, sizeof b);
    const u64 magnitude = ~(u64{1} << 63);
    const u64 inf = u64{0x7ff} << 52;
    if ((a & magnitude) > inf || (b & magnitude) > inf) return kUnordered;
    if (((a | b) & magnitude) == 0) return 0;
    const bool na = a >> 63, nb = b >> 63;
    if (na != nb) return na ? -1 : 1;
    if (a == b) return 0;
    // Same sign: the bit patterns order as the magnitudes do.
    const bool below = (a < b) != na;
    return below ? -1 : 1;
}

int ordered_or(double x, double y, int unordered) {
    const int c = compare(x, y);
    return c == kUnordered ? unordered : c;
}

} // namespace

extern "C" {

// Each returns a value whose comparison with 0 is the comparison asked for, and false for NaNs.
int __eqdf2(double x, double y) {
    return ordered_or(x, y, 1);
}
int __ltdf2(double x, double y) {
    return ordered_or(x, y, 1);
}
int __gtdf2(double x, double y) {
    return ordered_or(x, y, -1);
}

} // extern "C"
