// The integer arithmetic wider than the operands that the software extended type and the
// decimal conversions share: the 64 × 64 → 128-bit product, the count of leading zeros and the
// bit pattern of a double. GCC and Clang have a 128-bit integer and builtins for them; other
// compilers (MSVC), and every build with SECONDOGRADO_PORTABLE_WIDE (which the tests make), take
// the plain C++ path. The results are the same on both.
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
