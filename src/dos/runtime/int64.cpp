// The 64-bit division helpers GCC calls on a 32-bit target, those the program links (unsigned
// only). libgcc has them, but its objects are 32-bit protected-mode code, which does not run in
// real mode; these use the 386's own 64-by-32 division (divl).
#include <cstdint>

namespace {

using u32 = std::uint32_t;
using u64 = std::uint64_t;

// (hi · 2^32 + lo) / d for hi < d, so that the quotient fits in 32 bits.
u32 div_64_32(u32 hi, u32 lo, u32 d, u32 *rem) {
    u32 q, r;
    asm("divl %4" : "=a"(q), "=d"(r) : "a"(lo), "d"(hi), "rm"(d));
    *rem = r;
    return q;
}

u64 udivmod(u64 n, u64 d, u64 *rem) {
    const u32 dh = static_cast<u32>(d >> 32), dl = static_cast<u32>(d);
    const u32 nh = static_cast<u32>(n >> 32), nl = static_cast<u32>(n);
    if (dh == 0) {
        // Two 64-by-32 steps (a division by zero traps in the first, as the hardware's would).
        u32 r = 0;
        u32 qh = 0;
        if (nh >= dl)
            qh = div_64_32(0, nh, dl, &r);
        else
            r = nh;
        const u32 ql = div_64_32(r, nl, dl, &r);
        if (rem) *rem = r;
        return static_cast<u64>(qh) << 32 | ql;
    }
    // A divisor of 33 bits or more: the quotient fits in 32 bits. It is estimated from the top
    // 32 bits of the normalised divisor and half the dividend, which is at most one too large
    // after the decrement (Hacker's Delight, 9-5), then corrected.
    const int s = __builtin_clz(dh);
    const u32 d1 = static_cast<u32>((d << s) >> 32);
    const u64 n1 = n >> 1;
    u32 r;
    const u32 q1 = div_64_32(static_cast<u32>(n1 >> 32), static_cast<u32>(n1), d1, &r);
    u64 q = (static_cast<u64>(q1) << s) >> 31;
    if (q != 0) --q;
    u64 left = n - q * d;
    if (left >= d) {
        ++q;
        left -= d;
    }
    if (rem) *rem = left;
    return q;
}

} // namespace

extern "C" {

u64 __udivmoddi4(u64 n, u64 d, u64 *rem) {
    return udivmod(n, d, rem);
}

u64 __udivdi3(u64 n, u64 d) {
    return udivmod(n, d, nullptr);
}

} // extern "C"
