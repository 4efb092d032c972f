// The integer arithmetic wider than the operands that the software extended type, its rounding
// and the decimal conversions use: the 64 × 64 → 128-bit product, the count of leading zeros,
// 128-bit sums, shifts and comparisons, the 128 / 64-bit division, the integer square root of a
// 128-bit number, and the bit pattern of a double. GCC and Clang have a 128-bit integer and
// builtins for some of them; other compilers (MSVC), and every build with
// SECONDOGRADO_PORTABLE_WIDE (which the tests make), take the plain C++ path. The results are the
// same on both.
#pragma once

#include <cstdint>
#include <cstring>

#if (defined(__GNUC__) || defined(__clang__)) && !defined(SECONDOGRADO_PORTABLE_WIDE)
#define SECONDOGRADO_WIDE_BUILTINS 1
#if defined(__SIZEOF_INT128__)
#define SECONDOGRADO_WIDE_INT128 1
#endif
#endif

namespace wide {

// An unsigned 128-bit number.
struct u128 {
    std::uint64_t hi, lo;
};

#ifdef SECONDOGRADO_WIDE_INT128
__extension__ typedef unsigned __int128 native128;
#endif

// x · y, all 128 bits. Without a 128-bit integer (32-bit targets, the 16-bit DOS build), from
// four 32-bit products.
inline u128 multiply(std::uint64_t x, std::uint64_t y) {
#ifdef SECONDOGRADO_WIDE_INT128
    const native128 p = static_cast<native128>(x) * y;
    return {static_cast<std::uint64_t>(p >> 64), static_cast<std::uint64_t>(p)};
#else
    const std::uint64_t x0 = static_cast<std::uint32_t>(x), x1 = x >> 32;
    const std::uint64_t y0 = static_cast<std::uint32_t>(y), y1 = y >> 32;
    const std::uint64_t p00 = x0 * y0, p01 = x0 * y1, p10 = x1 * y0, p11 = x1 * y1;
    const std::uint64_t mid =
        (p00 >> 32) + static_cast<std::uint32_t>(p01) + static_cast<std::uint32_t>(p10);
    return {p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32),
            mid << 32 | static_cast<std::uint32_t>(p00)};
#endif
}

// The zero bits above the highest one bit of x, which is not 0.
inline int leading_zeros(std::uint64_t x) {
#ifdef SECONDOGRADO_WIDE_BUILTINS
    return __builtin_clzll(x);
#else
    int n = 0;
    for (int s = 32; s > 0; s >>= 1)
        if (!(x >> (64 - s))) {
            n += s;
            x <<= s;
        }
    return n;
#endif
}

inline int leading_zeros(u128 x) { // x != 0
    return x.hi ? leading_zeros(x.hi) : 64 + leading_zeros(x.lo);
}

inline bool operator<(u128 x, u128 y) {
    return x.hi < y.hi || (x.hi == y.hi && x.lo < y.lo);
}

// x + y and x − y, modulo 2^128.
inline u128 add(u128 x, u128 y) {
    const std::uint64_t lo = x.lo + y.lo;
    return {x.hi + y.hi + (lo < x.lo), lo};
}

inline u128 sub(u128 x, u128 y) {
    return {x.hi - y.hi - (x.lo < y.lo), x.lo - y.lo};
}

inline u128 shift_left(u128 x, int n) { // 0 <= n < 128
    if (n == 0) return x;
    if (n >= 64) return {x.lo << (n - 64), 0};
    return {x.hi << n | x.lo >> (64 - n), x.lo << n};
}

// x >> n, with every bit shifted out ORed into the lowest bit of the result ("sticky").
inline u128 shift_right_jam(u128 x, std::int32_t n) { // n >= 0
    if (n == 0) return x;
    if (n < 64) return {x.hi >> n, x.hi << (64 - n) | x.lo >> n | ((x.lo << (64 - n)) != 0)};
    if (n == 64) return {0, x.hi | (x.lo != 0)};
    if (n < 128) return {0, x.hi >> (n - 64) | (((x.hi << (128 - n)) | x.lo) != 0)};
    return {0, (x.hi | x.lo) != 0};
}

// (u.hi · 2^64 + u.lo) / v and its remainder, for v with its top bit set and u.hi < v, so that
// the quotient fits in 64 bits.
inline std::uint64_t divide(u128 u, std::uint64_t v, std::uint64_t *rem) {
#ifdef SECONDOGRADO_WIDE_INT128
    const native128 n = static_cast<native128>(u.hi) << 64 | u.lo;
    *rem = static_cast<std::uint64_t>(n % v);
    return static_cast<std::uint64_t>(n / v);
#else
    // Long division in base 2^32 (Knuth's algorithm D, two digits of quotient); v is already
    // normalised.
    using u64 = std::uint64_t;
    const u64 b = u64{1} << 32;
    const u64 v1 = v >> 32, v0 = v & 0xffffffff;
    const u64 u1 = u.lo >> 32, u0 = u.lo & 0xffffffff;
    u64 q1 = u.hi / v1, r = u.hi - q1 * v1;
    while (q1 >= b || q1 * v0 > (r << 32 | u1)) {
        --q1;
        r += v1;
        if (r >= b) break;
    }
    const u64 u21 = (u.hi << 32 | u1) - q1 * v;
    u64 q0 = u21 / v1;
    r = u21 - q0 * v1;
    while (q0 >= b || q0 * v0 > (r << 32 | u0)) {
        --q0;
        r += v1;
        if (r >= b) break;
    }
    *rem = (u21 << 32 | u0) - q0 * v;
    return q1 << 32 | q0;
#endif
}

// One Newton step toward √m from q, for q >= 2^63 with m.hi < q (so that m/q fits): the mean of
// q and m/q, rounded down. It is never below floor(√m), since the arithmetic mean of q and m/q
// is at least their geometric mean √m; from above floor(√m), it falls.
inline std::uint64_t newton_step(u128 m, std::uint64_t q) {
    std::uint64_t r;
    const std::uint64_t d = divide(m, q, &r);
    return (q >> 1) + (d >> 1) + (q & d & 1);
}

// floor(√m) for m in [2^126, 2^128), whose root lies in [2^63, 2^64), from any first estimate q
// of it (a poor one only costs time).
inline std::uint64_t isqrt(u128 m, std::uint64_t q) {
    const std::uint64_t top_bit = std::uint64_t{1} << 63;
    if (q < top_bit) q = top_bit; // the root is no smaller
    if (m.hi >= q) {
        // q is below the root and m/q would not fit in 64 bits: start above every root.
        q = ~std::uint64_t{0};
        if (m.hi == q) return q; // m >= (2^64 − 1) · 2^64 > (2^64 − 1)²
    }
    q = newton_step(m, q);
    u128 sq = multiply(q, q);
    while (m < sq) { // q > floor(√m), hence q² > m and m.hi < q, as a step needs
        if (sub(sq, m) < u128{q >> 60, q << 4}) {
            // q² − m < 16q: q is less than 16 above the root; step down by one, as
            // (q − 1)² = q² − (2q − 1).
            sq = sub(sq, sub({q >> 63, q << 1}, {0, 1}));
            --q;
        } else {
            q = newton_step(m, q);
            sq = multiply(q, q);
        }
    }
    return q;
}

// The bit pattern of a double and back, copied so that no floating-point instruction is
// involved.
inline std::uint64_t bits_of(double v) {
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

inline double double_of(std::uint64_t b) {
    double v;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

} // namespace wide
