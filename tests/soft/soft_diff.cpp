// The software extended type against two independent references: MPFR at 64 bits with the x87
// exponent range, and, on x86, the x87 hardware itself. Operation by operation and through the
// discriminant and the two roots, over random inputs weighted toward the cases where rounding is
// hard: near-ties at 64 bits, ties created by the second rounding to double, cancellation in
// b² − 4ac, results in or near double's subnormal range, overflow, square roots of near-squares,
// signed zeros, NaNs of both signs with their payloads (against the x87 bit for bit; MPFR has no
// payloads). The integer square root is also checked against MPFR from crude first estimates.
//
// Usage: soft_diff [cases] (default 1000000, or SOFT_DIFF_CASES); SOFT_DIFF_SEED picks another
// random sequence. Exit status 0 when every result agrees bit for bit.
#include "soft_parts.h"

#include "core/arithmetic_formulas.h"
#include "core/soft_extended.h"
#include "core/wide.h"

#include <algorithm>
#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gmp.h>
#include <mpfr.h>
#include <random>
#include <string>
#include <utility>

namespace {

using u64 = std::uint64_t;

// An unsigned 128-bit number that wraps modulo 2^128, with the operations the cases below need:
// 32-bit targets have no 128-bit integer type.
struct u128 {
    u64 hi = 0, lo = 0;
    constexpr u128() = default;
    constexpr u128(u64 v) : lo(v) {} // implicit, as an integer widens
    constexpr u128(u64 high, u64 low) : hi(high), lo(low) {}
    // v modulo 2^128, as a signed integer converts.
    static u128 of_signed(std::int64_t v) { return {v < 0 ? ~u64{0} : 0, static_cast<u64>(v)}; }
    explicit operator bool() const { return (hi | lo) != 0; }
    friend u128 operator+(u128 x, u128 y) {
        const u64 low = x.lo + y.lo;
        return {x.hi + y.hi + (low < x.lo), low};
    }
    friend u128 operator-(u128 x, u128 y) { return {x.hi - y.hi - (x.lo < y.lo), x.lo - y.lo}; }
    friend u128 operator*(u128 x, u128 y) {
        const wide::u128 p = wide::multiply(x.lo, y.lo);
        return {p.hi + x.hi * y.lo + x.lo * y.hi, p.lo};
    }
    friend u128 operator&(u128 x, u128 y) { return {x.hi & y.hi, x.lo & y.lo}; }
    friend u128 operator|(u128 x, u128 y) { return {x.hi | y.hi, x.lo | y.lo}; }
    friend u128 operator<<(u128 x, int n) { // 0 <= n < 128
        if (n == 0) return x;
        if (n >= 64) return {x.lo << (n - 64), 0};
        return {x.hi << n | x.lo >> (64 - n), x.lo << n};
    }
    friend u128 operator>>(u128 x, int n) { // 0 <= n < 128
        if (n == 0) return x;
        if (n >= 64) return {0, x.hi >> (n - 64)};
        return {x.hi >> n, x.lo >> n | x.hi << (64 - n)};
    }
};

// A value of the extended format as plain parts, the common ground of the three computations.
struct Parts {
    enum Kind { finite, inf, nan } kind = finite;
    bool neg = false;
    std::int32_t exp = 0; // of the leading bit; the significand has its top bit set
    u64 sig = 0;          // 0 for zero; of a NaN, its significand (unknown to MPFR: 0)
};

// The same number: what MPFR can tell, which knows no NaN signs or payloads.
bool same_value(const Parts &x, const Parts &y) {
    if (x.kind != y.kind) return false;
    if (x.kind == Parts::nan) return true;
    return x.neg == y.neg && x.exp == y.exp && x.sig == y.sig;
}

// The same bits, NaNs included: what the x87 gives.
bool same_bits(const Parts &x, const Parts &y) {
    return x.kind == y.kind && x.neg == y.neg && x.exp == y.exp && x.sig == y.sig;
}

std::string show(const Parts &p) {
    char buf[80];
    if (p.kind == Parts::inf) return p.neg ? "-inf" : "inf";
    if (p.kind == Parts::nan)
        std::snprintf(buf, sizeof buf, "%snan(0x%016" PRIx64 ")", p.neg ? "-" : "", p.sig);
    else
        std::snprintf(buf, sizeof buf, "%s0x%016" PRIx64 "p%+d", p.neg ? "-" : "", p.sig,
                      p.exp - 63);
    return buf;
}

Parts of(soft_extended x) {
    Parts p;
    p.neg = x.negative();
    if (x.is_nan()) {
        p.kind = Parts::nan;
        p.sig = x.significand();
    } else if (x.is_inf())
        p.kind = Parts::inf;
    else if (!x.is_zero()) {
        p.exp = x.exponent();
        p.sig = x.significand();
    }
    return p;
}

soft_extended soft_of(const Parts &p) {
    if (p.kind == Parts::inf) return p.neg ? -soft_extended(HUGE_VAL) : soft_extended(HUGE_VAL);
    if (p.kind == Parts::nan) return soft_extended_parts::nan(p.neg, p.sig);
    return soft_extended_parts::from_parts(p.neg, p.exp, p.sig);
}

// The second reference: the x87 itself, through long double, where the target has it. Elsewhere
// a stand-in of the same shape takes its place, and have_x87 says its results are not compared;
// the rest of the test is the same on every target.
#if LDBL_MANT_DIG == 64 && (defined(__x86_64__) || defined(__i386__))
constexpr bool have_x87 = true;

// Each operation done by the x87 on its own, as written: without the barrier the compiler merges
// a negation into the next addition (r + −b becomes r − b) or a widening into the next operation
// (a multiplication by a double in memory, which sees a signalling NaN before it is quieted);
// the value is the same, but not a NaN's sign or the NaN picked.
struct Hardware {
    long double v = 0;

    static long double settle(long double x) {
        asm volatile("" : "+t"(x));
        return x;
    }
    Hardware() = default;
    Hardware(double d) : v(settle(d)) {}
    static Hardware of(long double x) {
        Hardware h;
        h.v = settle(x);
        return h;
    }
    explicit operator double() const { return static_cast<double>(v); }
    friend Hardware operator-(Hardware x) { return of(-x.v); }
    friend Hardware operator+(Hardware x, Hardware y) { return of(x.v + y.v); }
    friend Hardware operator-(Hardware x, Hardware y) { return of(x.v - y.v); }
    friend Hardware operator*(Hardware x, Hardware y) { return of(x.v * y.v); }
    friend Hardware operator/(Hardware x, Hardware y) { return of(x.v / y.v); }
    friend Hardware sqrt(Hardware x) { return of(std::sqrt(x.v)); }
};

Parts of(Hardware h) {
    const long double x = h.v;
    unsigned char raw[sizeof x];
    std::memcpy(raw, &x, sizeof x);
    u64 sig;
    std::uint16_t se;
    std::memcpy(&sig, raw, 8);
    std::memcpy(&se, raw + 8, 2);
    Parts p;
    p.neg = se >> 15;
    const int e = se & 0x7fff;
    if (e == 0x7fff) {
        p.kind = (sig << 1) ? Parts::nan : Parts::inf;
        if (p.kind == Parts::nan) p.sig = sig;
    } else if (sig != 0) {
        const int lz = __builtin_clzll(sig);
        p.sig = sig << lz;
        p.exp = (e == 0 ? -16382 : e - 16383) - lz;
    }
    return p;
}

Hardware hardware_of(const Parts &p) {
    u64 sig = p.sig;
    int e = 0;
    if (p.kind != Parts::finite) {
        e = 0x7fff;
        if (p.kind == Parts::inf) sig = 0x8000000000000000;
    } else if (sig != 0) {
        if (p.exp < -16382) {
            sig >>= -16382 - p.exp;
        } else {
            e = p.exp + 16383;
        }
    }
    const std::uint16_t se = static_cast<std::uint16_t>(e | (p.neg ? 0x8000 : 0));
    long double x = 0;
    unsigned char raw[sizeof x] = {};
    std::memcpy(raw, &sig, 8);
    std::memcpy(raw + 8, &se, 2);
    std::memcpy(&x, raw, sizeof x);
    return Hardware::of(x);
}
#else
constexpr bool have_x87 = false;

struct Hardware {
    Hardware() = default;
    Hardware(double) {}
    explicit operator double() const { return 0; }
    friend Hardware operator-(Hardware) { return {}; }
    friend Hardware operator+(Hardware, Hardware) { return {}; }
    friend Hardware operator-(Hardware, Hardware) { return {}; }
    friend Hardware operator*(Hardware, Hardware) { return {}; }
    friend Hardware operator/(Hardware, Hardware) { return {}; }
    friend Hardware sqrt(Hardware) { return {}; }
};

Parts of(Hardware) {
    return {};
}

Hardware hardware_of(const Parts &) {
    return {};
}
#endif

// MPFR numbers at 64 bits, in the x87 range: exponents down to the smallest denormal 2^-16445
// and below 2^16384; every result is rounded again where it falls among the denormals.
struct Mp {
    mpfr_t v;
    Mp() { mpfr_init2(v, 64); }
    ~Mp() { mpfr_clear(v); }
    Mp(const Mp &) = delete;
    Mp &operator=(const Mp &) = delete;
};

void mp_set(Mp &m, const Parts &p) {
    if (p.kind == Parts::nan)
        mpfr_set_nan(m.v);
    else if (p.kind == Parts::inf)
        mpfr_set_inf(m.v, p.neg ? -1 : 1);
    else if (p.sig == 0)
        mpfr_set_zero(m.v, p.neg ? -1 : 1);
    else {
        mpfr_set_uj_2exp(m.v, p.sig, p.exp - 63, MPFR_RNDN);
        if (p.neg) mpfr_neg(m.v, m.v, MPFR_RNDN);
    }
}

Parts of(const Mp &m) {
    Parts p;
    if (mpfr_nan_p(m.v)) {
        p.kind = Parts::nan;
        return p;
    }
    p.neg = mpfr_signbit(m.v);
    if (mpfr_inf_p(m.v))
        p.kind = Parts::inf;
    else if (!mpfr_zero_p(m.v)) {
        mpz_t z;
        mpz_init(z);
        const mpfr_exp_t e = mpfr_get_z_2exp(z, m.v);
        mpz_abs(z, z);
        // All 64 bits: mpz_get_ui gives an unsigned long, 32 bits on 32-bit targets.
        u64 sig = 0;
        mpz_export(&sig, nullptr, -1, sizeof sig, 0, 0, z);
        p.sig = sig;
        p.exp = static_cast<std::int32_t>(e + 63);
        mpz_clear(z);
    }
    return p;
}

void fix(Mp &r, int ternary) {
    mpfr_subnormalize(r.v, ternary, MPFR_RNDN);
}

void mp_add(Mp &r, const Mp &x, const Mp &y) {
    fix(r, mpfr_add(r.v, x.v, y.v, MPFR_RNDN));
}
void mp_sub(Mp &r, const Mp &x, const Mp &y) {
    fix(r, mpfr_sub(r.v, x.v, y.v, MPFR_RNDN));
}
void mp_mul(Mp &r, const Mp &x, const Mp &y) {
    fix(r, mpfr_mul(r.v, x.v, y.v, MPFR_RNDN));
}
void mp_div(Mp &r, const Mp &x, const Mp &y) {
    fix(r, mpfr_div(r.v, x.v, y.v, MPFR_RNDN));
}
void mp_sqrt(Mp &r, const Mp &x) {
    fix(r, mpfr_sqrt(r.v, x.v, MPFR_RNDN));
}
void mp_d(Mp &r, double d) {
    mpfr_set_d(r.v, d, MPFR_RNDN);
}

// The x87 stores a value to double with one rounding of the 64-bit value; so does mpfr_get_d.
double mp_to_double(const Mp &m) {
    return mpfr_get_d(m.v, MPFR_RNDN);
}

u64 bits(double d) {
    u64 b;
    std::memcpy(&b, &d, sizeof b);
    return b;
}

double from_bits(u64 b) {
    double d;
    std::memcpy(&d, &b, sizeof d);
    return d;
}

bool same_value(double x, double y) {
    return bits(x) == bits(y) || (std::isnan(x) && std::isnan(y));
}

// --- the checks -------------------------------------------------------------------------------

long failures = 0;
long checks = 0;

void report(const char *what, const std::string &inputs, const std::string &soft,
            const std::string &mpfr, const std::string &x87) {
    ++failures;
    if (failures <= 20)
        std::printf("MISMATCH %s(%s): soft %s, mpfr %s, x87 %s\n", what, inputs.c_str(),
                    soft.c_str(), mpfr.c_str(), x87.c_str());
}

std::string show(double d) {
    char buf[64];
    if (std::isnan(d))
        std::snprintf(buf, sizeof buf, "nan(0x%016" PRIx64 ")", bits(d));
    else
        std::snprintf(buf, sizeof buf, "%a", d);
    return buf;
}

// The software type's result against MPFR's value and, where there is one, the x87's bits.
void expect(const char *what, const std::string &inputs, const Parts &soft, const Parts &mpfr,
            const Parts &x87) {
    ++checks;
    if (!same_value(soft, mpfr) || (have_x87 && !same_bits(soft, x87)))
        report(what, inputs, show(soft), show(mpfr), have_x87 ? show(x87) : "-");
}

void expect(const char *what, const std::string &inputs, double soft, double mpfr, double x87) {
    ++checks;
    if (!same_value(soft, mpfr) || (have_x87 && bits(soft) != bits(x87)))
        report(what, inputs, show(soft), show(mpfr), have_x87 ? show(x87) : "-");
}

void expect(const char *what, const std::string &inputs, bool soft, bool truth) {
    ++checks;
    if (soft != truth) report(what, inputs, soft ? "true" : "false", truth ? "true" : "false", "");
}

// Every operation on x and y, each result also rounded to double, and the comparisons.
void check_operations(const Parts &px, const Parts &py) {
    const std::string in = show(px) + ", " + show(py);
    const soft_extended x = soft_of(px), y = soft_of(py);
    const Hardware hx = hardware_of(px), hy = hardware_of(py);
    Mp mx, my, r;
    mp_set(mx, px);
    mp_set(my, py);

    struct Op {
        const char *name;
        soft_extended s;
        void (*mp)(Mp &, const Mp &, const Mp &);
        Hardware h;
    };
    const Op ops[] = {
        {"add", x + y, mp_add, hx + hy},
        {"sub", x - y, mp_sub, hx - hy},
        {"mul", x * y, mp_mul, hx * hy},
        {"div", x / y, mp_div, hx / hy},
    };
    for (const Op &op : ops) {
        op.mp(r, mx, my);
        expect(op.name, in, of(op.s), of(r), of(op.h));
        expect(op.name, in + " to double", static_cast<double>(op.s), mp_to_double(r),
               static_cast<double>(op.h));
    }

    // The square root and the conversion of each operand, with its negation.
    for (int i = 0; i < 2; ++i) {
        const Parts &p = i == 0 ? px : py;
        const soft_extended s = i == 0 ? x : y;
        const Mp &m = i == 0 ? mx : my;
        const Hardware h = i == 0 ? hx : hy;
        const std::string one = show(p);
        using std::sqrt;
        mp_sqrt(r, m);
        expect("sqrt", one, of(sqrt(s)), of(r), of(sqrt(h)));
        expect("sqrt", one + " to double", static_cast<double>(sqrt(s)), mp_to_double(r),
               static_cast<double>(sqrt(h)));
        expect("to double", one, static_cast<double>(s), mp_to_double(m), static_cast<double>(h));
        mpfr_neg(r.v, m.v, MPFR_RNDN);
        expect("neg", one, of(-s), of(r), of(-h));
    }

    const soft_extended zero;
    expect("x < y", in, x < y, mpfr_less_p(mx.v, my.v));
    expect("x == y", in, x == y, mpfr_equal_p(mx.v, my.v));
    expect("x > 0", in, x > zero, mpfr_sgn(mx.v) > 0 && !mpfr_nan_p(mx.v));
    expect("x == 0", in, x == zero, mpfr_zero_p(mx.v));
    expect("signbit", in, signbit(x), px.kind == Parts::nan ? px.neg : mpfr_signbit(mx.v) != 0);
}

// Both roots from a stored d (NaN operands among them: the dialogue never makes one, the type
// still gives the x87's bits).
void check_roots(double a, double b, double d) {
    const std::string in = show(a) + ", " + show(b) + ", d " + show(d);
    Mp ma, mb, md, root, m, den, num, q;
    mp_d(ma, a);
    mp_d(mb, b);
    mp_d(md, d);
    mp_sqrt(root, md);
    mpfr_neg(m.v, mb.v, MPFR_RNDN);
    mp_add(den, ma, ma);
    mp_sub(num, m, root);
    mp_div(q, num, den);
    const double sol_a_m = mp_to_double(q);
    mp_add(num, root, m);
    mp_div(q, num, den);
    const double sol_b_m = mp_to_double(q);
    expect("sol_a", in, formulas::root_minus<soft_extended>(a, b, d), sol_a_m,
           formulas::root_minus<Hardware>(a, b, d));
    expect("sol_b", in, formulas::root_plus<soft_extended>(a, b, d), sol_b_m,
           formulas::root_plus<Hardware>(a, b, d));
}

// The widening of each coefficient, the discriminant and, where the stored d is not negative,
// both roots.
void check_formulas(double a, double b, double c) {
    const std::string in = show(a) + ", " + show(b) + ", " + show(c);
    for (const double v : {a, b, c}) {
        Mp m;
        mp_d(m, v);
        expect("from double", show(v), of(soft_extended(v)), of(m), of(Hardware(v)));
    }
    const soft_extended s = formulas::deter<soft_extended>(a, b, c);
    const Hardware h = formulas::deter<Hardware>(a, b, c);
    Mp ma, mb, mc, four, t1, t2, t3, det;
    mp_d(ma, a);
    mp_d(mb, b);
    mp_d(mc, c);
    mp_d(four, 4.0);
    mp_mul(t1, mb, mb);
    mp_mul(t2, ma, four);
    mp_mul(t3, t2, mc);
    mp_sub(det, t1, t3);
    const double d = static_cast<double>(s);
    expect("deter", in, of(s), of(det), of(h));
    expect("d", in, d, mp_to_double(det), static_cast<double>(h));
    if (d >= 0) check_roots(a, b, d);
}

// floor(√m) from the integer square root, given a first estimate, against MPFR: m exact at 128
// bits, its root rounded toward zero to 64.
void check_isqrt(u128 m, u64 estimate) {
    const u64 hi = m.hi, lo = m.lo;
    mpfr_t mm, root;
    mpfr_init2(mm, 128);
    mpfr_init2(root, 64);
    mpfr_set_uj_2exp(mm, hi, 64, MPFR_RNDN);
    mpfr_t low;
    mpfr_init2(low, 64);
    mpfr_set_uj(low, lo, MPFR_RNDN);
    mpfr_add(mm, mm, low, MPFR_RNDN);
    mpfr_sqrt(root, mm, MPFR_RNDZ);
    const u64 want = mpfr_get_uj(root, MPFR_RNDZ);
    const u64 got = wide::isqrt({hi, lo}, estimate);
    ++checks;
    if (got != want) {
        char in[80], g[24], w[24];
        std::snprintf(in, sizeof in, "0x%016" PRIx64 "%016" PRIx64 ", estimate 0x%016" PRIx64, hi,
                      lo, estimate);
        std::snprintf(g, sizeof g, "0x%016" PRIx64, got);
        std::snprintf(w, sizeof w, "0x%016" PRIx64, want);
        report("isqrt", in, g, w, "");
    }
    mpfr_clears(mm, root, low, static_cast<mpfr_ptr>(nullptr));
}

// --- the inputs -------------------------------------------------------------------------------

std::mt19937_64 rng;

u64 bits_of(int n) {
    return n >= 64 ? rng() : rng() & ((u64{1} << n) - 1);
}
int between(int lo, int hi) {
    return lo + static_cast<int>(rng() % static_cast<u64>(hi - lo + 1));
}
bool coin() {
    return rng() & 1;
}

Parts double_parts(double d) {
    return of(soft_extended(d));
}

// A finite double of any bit pattern.
double any_double() {
    for (;;) {
        const double d = from_bits(rng());
        if (std::isfinite(d)) return d;
    }
}

// A double with leading exponent e, a random significand (sometimes short, so that sums and
// products are exact more often) and a random sign.
double double_at(int e) {
    u64 sig = bits_of(52) | u64{1} << 52;
    if (rng() % 4 == 0) sig &= ~u64{0} << between(0, 52);
    const double d = std::ldexp(static_cast<double>(sig), e - 52);
    return coin() ? -d : d;
}

// A value of the extended format with leading exponent e; below 2^-16382 only the bits that the
// format keeps there.
Parts extended_at(int e) {
    Parts p;
    p.neg = coin();
    p.exp = e;
    p.sig = rng() | u64{1} << 63;
    if (rng() % 4 == 0) p.sig &= ~u64{0} << between(0, 63);
    if (e < -16382) p.sig &= ~u64{0} << (-16382 - e);
    if (p.sig == 0) p.sig = u64{1} << 63;
    return p;
}

Parts with_exp(Parts p, int e) {
    p.exp = e;
    return p;
}

u64 inverse_mod_2k(u64 a) { // a odd: Newton's iteration doubles the correct bits each step
    u64 x = a;
    for (int i = 0; i < 6; ++i) x *= 2 - a * x;
    return x;
}

// a · b mod m, for m below 2^63 (so that no sum of two residues overflows), by doubling.
u64 mulmod(u64 a, u64 b, u64 m) {
    u64 r = 0;
    a %= m;
    for (; b; b >>= 1, a = (a + a) % m)
        if (b & 1) r = (r + a) % m;
    return r;
}

u64 powmod(u64 a, u64 e, u64 m) {
    u64 r = 1 % m;
    for (; e; e >>= 1, a = mulmod(a, a, m))
        if (e & 1) r = mulmod(r, a, m);
    return r;
}

u64 inverse_mod(u64 a, u64 m) { // gcd(a, m) = 1, m below 2^63: every |t| stays below m
    std::int64_t t = 0, nt = 1, r = static_cast<std::int64_t>(m),
                 nr = static_cast<std::int64_t>(a % m);
    while (nr) {
        const std::int64_t q = r / nr, tt = t - q * nt, rr = r - q * nr;
        t = nt, nt = tt, r = nr, nr = rr;
    }
    return static_cast<u64>(t < 0 ? t + static_cast<std::int64_t>(m) : t);
}

int nearby_exp(int target) {
    return target + between(-3, 3);
}

// The exponent sum of a product aimed at: ordinary, among double's subnormals or near its
// overflow.
int product_exponent() {
    switch (rng() % 4) {
    case 0:
        return between(-1090, -1015);
    case 1:
        return between(1018, 1025);
    default:
        return between(-200, 200);
    }
}

// Two doubles whose product lies within a few units of a tie in its low k bits: at 64 bits,
// at the second rounding to double, or elsewhere.
void product_near_tie(double &a, double &b) {
    const u64 A = bits_of(52) | u64{1} << 52 | 1;
    static const int ks[] = {40, 41, 42, 43, 51, 52, 53};
    const int k = rng() % 3 ? ks[rng() % 7] : between(2, 52);
    const u64 mask = (k >= 64 ? ~u64{0} : (u64{1} << k) - 1);
    const u64 t = (u64{1} << (k - 1)) + static_cast<u64>(between(-4, 4));
    u64 B = (t * inverse_mod_2k(A)) & mask;
    if (k < 53) B |= (bits_of(53 - k) << k) | u64{1} << 52;
    B &= (u64{1} << 53) - 1;
    if (B == 0) B = 1;
    const int e = product_exponent(), ea = between(-900, 900);
    const int eb = std::max(-1074, std::min(971, e - ea - 52));
    a = std::ldexp(static_cast<double>(A), ea - 52) * (coin() ? -1 : 1);
    b = std::ldexp(static_cast<double>(B), eb) * (coin() ? -1 : 1);
}

// Two doubles whose quotient lies just above or below a tie at 64 bits: A·2^64 mod B is within
// a few units of B/2.
void quotient_near_tie(double &a, double &b) {
    const u64 B = bits_of(52) | u64{1} << 52 | 1;
    const u64 t = static_cast<u64>(2 * between(-5, 5) + 1);
    const u64 half = (B + t) / 2;
    u64 A = mulmod(half, inverse_mod(powmod(2, 64, B), B), B);
    if (A < B / 2) A = mulmod(half, inverse_mod(powmod(2, 65, B), B), B);
    if (A == 0) A = 1;
    const int e = product_exponent(), eb = between(-900, 900);
    const int ea = std::max(-1074, std::min(971, e + eb - 52));
    a = std::ldexp(static_cast<double>(A), ea) * (coin() ? -1 : 1);
    b = std::ldexp(static_cast<double>(B), eb - 52) * (coin() ? -1 : 1);
}

// A double and a second one whose lowest bit falls at or next to the half unit of the sum's
// 64-bit result: exact ties and their neighbours for addition and subtraction.
void sum_near_tie(double &a, double &b) {
    const int ea = between(-1000, 1000);
    a = double_at(ea);
    const u64 B = bits_of(52) | u64{1} << 52 | 1;
    const int lsb = ea - 64 + between(-2, 2);
    b = std::ldexp(static_cast<double>(B), std::max(-1074, lsb)) * (coin() ? -1 : 1);
    if (coin()) std::swap(a, b);
}

// b close to ±a: heavy cancellation in a − b and a + b.
void near_cancellation(double &a, double &b) {
    a = double_at(between(-1070, 1020));
    u64 x = bits(a) + static_cast<u64>(between(-3, 3));
    b = from_bits(x);
    if (!std::isfinite(b)) b = a;
    if (coin()) b = -b;
}

// A value of the extended format whose square root lies within a few units of a tie at 64 bits:
// its significand, shifted to m = S·2^64 (odd exponent) or S·2^63 (even), is q² + q + t for a
// small even t, so that √m = q + ½ + (t − ¼)/(2q) nearly. q solves (2q + 1)² ≡ 1 − 4t modulo
// 2^(s+2), found by lifting a square root of 1 − 4t one bit at a time.
bool sqrt_near_tie(Parts &p) {
    const int s = coin() ? 64 : 63;
    const int k = s + 2;
    const u128 mask = (u128{1} << k) - 1;
    const std::int64_t t = 2 * between(-20, 20);
    const u128 dsc = u128::of_signed(1 - 4 * t) & mask;
    u128 x = 1;
    for (int j = 3; j < k; ++j)
        if ((x * x - dsc) & ((u128{1} << (j + 1)) - 1)) x = x + (u128{1} << (j - 1));
    if (coin()) x = (u128{0} - x) & mask;
    const u128 q = ((x - 1) >> 1) & ((u128{1} << s) - 1);
    const u128 qq = q | (s == 63 ? u128{1} << 63 : u128{0});
    if (qq.hi) return false;
    // m = q² + q + t, a 128-bit number with its low s bits 0 when the lifting is right.
    const u64 q64 = qq.lo;
    const u128 sq = u128{q64} * q64;
    const u128 m = sq + q64 + u128::of_signed(t);
    if (m & ((u128{1} << s) - 1)) return false;
    const u128 S = m >> s;
    if (S.hi || !(S.lo >> 63)) return false;
    p.neg = false;
    p.sig = S.lo;
    p.exp = 2 * between(-8000, 8000) + (s == 64 ? 1 : 0);
    return true;
}

// Square roots of perfect squares and their neighbours, in both formats, and near-ties.
Parts near_square() {
    Parts p;
    if (rng() % 3 == 0 && sqrt_near_tie(p)) return p;
    if (coin()) {
        const u64 x = bits_of(26) | 1;
        const double s = static_cast<double>(x * x + static_cast<u64>(between(-1, 1)));
        return double_parts(std::ldexp(s, 2 * between(-500, 500)));
    }
    const u64 x = bits_of(32) | u64{3} << 30; // x² >= 2^63
    p.sig = x * x + static_cast<u64>(between(-2, 2));
    if (p.sig < u64{1} << 63) p.sig = x * x;
    p.exp = 63 + 2 * between(-8000, 8000) + (rng() % 8 == 0);
    return p;
}

// A value next to a rounding boundary of the conversion to double: its bits below double's
// precision at that exponent are a tie, or a unit or two from one; at the bottom of the subnormal
// range and at the top of the finite range too.
Parts double_boundary() {
    Parts p;
    p.neg = coin();
    p.exp = rng() % 8 == 0 ? 1023 : between(-1080, -1015);
    const int precision = 53 - std::max(0, -1022 - p.exp);
    const int low = 64 - std::max(0, precision); // bits that the conversion rounds away
    u64 sig = rng() | u64{1} << 63;
    if (low >= 64) {
        // At most half the smallest subnormal: 2^-1075 itself is a tie that rounds to 0.
        p.sig = p.exp == -1075 && coin() ? (u64{1} << 63) + bits_of(1) : sig;
        return p;
    }
    if (rng() % 8 == 0) sig |= ~u64{0} << low; // all ones above: a tie rounds to a new exponent
    const u64 tie = u64{1} << (low - 1);
    sig = (sig & (~u64{0} << low)) | ((tie + static_cast<u64>(between(-2, 2))) & ((tie << 1) - 1));
    p.sig = sig | u64{1} << 63;
    return p;
}

// Signed zeros and values equal in size: x − x, (−0) + (−0), −0 · y and so on.
Parts special() {
    static const double values[] = {0.0,      -0.0,    1.0, -1.0, 0x1p-1074, -0x1p-1074, DBL_MAX,
                                    -DBL_MAX, DBL_MIN, 2.0, 0.5,  1.5,       3.0};
    return double_parts(values[rng() % (sizeof values / sizeof values[0])]);
}

// A coefficient as a four-character entry gives it: digits, a point, an exponent.
double entry() {
    static const char *const exps[] = {"", "", "", "e1", "e9", "e99", "e-9", "e-5", "e50"};
    std::string s = coin() && rng() % 3 == 0 ? "-" : "";
    const std::string e = exps[rng() % 9];
    const int room = std::max(1, 4 - static_cast<int>(s.size() + e.size()));
    const int n = between(1, room);
    const int point = rng() % 3 == 0 ? between(0, n - 1) : -1;
    for (int i = 0; i < n; ++i) s += i == point ? '.' : static_cast<char>('0' + between(0, 9));
    if (s.back() == '.' || s == "-" || s.empty()) s += '1';
    return std::strtod((s + e).c_str(), nullptr);
}

// A NaN of the extended format: either sign, quiet or signalling, a payload of any size, or one
// equal to another NaN's, so that ties between two NaNs come up.
Parts any_nan(const Parts *other = nullptr) {
    Parts p;
    p.kind = Parts::nan;
    p.neg = coin();
    if (other && other->kind == Parts::nan && rng() % 3 == 0) {
        p.sig = other->sig;
        return p;
    }
    const u64 quiet = u64{1} << 62;
    u64 payload;
    switch (rng() % 4) {
    case 0:
        payload = bits_of(3); // small: ties between two NaNs
        break;
    case 1:
        payload = quiet - 1 - bits_of(2); // the largest below the quiet bit
        break;
    case 2:
        payload = bits_of(62) & (~u64{0} << 11); // what a double NaN can carry
        break;
    default:
        payload = bits_of(62);
        break;
    }
    p.sig = u64{1} << 63 | payload;
    if (coin())
        p.sig |= quiet;
    else if (payload == 0)
        p.sig |= 1; // signalling needs a payload
    return p;
}

// A double NaN: either sign, quiet or signalling, any payload.
double nan_double() {
    u64 b = u64{0x7ff} << 52 | (coin() ? u64{1} << 51 : 0);
    b |= rng() % 3 == 0 ? bits_of(3) : bits_of(51);
    if ((b & ((u64{1} << 52) - 1)) == 0) b |= 1;
    if (coin()) b |= u64{1} << 63;
    return from_bits(b);
}

// Any operand next to a NaN: a value, a zero, an infinity or another NaN.
Parts beside_nan(const Parts &nan) {
    switch (rng() % 4) {
    case 0:
        return any_nan(&nan);
    case 1: {
        Parts p;
        p.kind = Parts::inf;
        p.neg = coin();
        return p;
    }
    case 2:
        return special();
    default:
        return double_parts(double_at(between(-20, 20)));
    }
}

double nonzero(double a) {
    return a == 0 ? 1.0 : a;
}

// Equations whose discriminant nearly cancels: b² close to 4ac, as with a, 2ay, ay².
void cancelling(double &a, double &b, double &c) {
    static const double ys[] = {.1, .2, .3, .05, .6, 1.5, 2.5, .15, .01, 7, .7};
    // Scaled far out too: with a and y near 2^-250, b² is near 2^-1000 and d, some 60 bits
    // smaller, among double's subnormals.
    const int pick = rng() % 8;
    const int lo = pick == 0   ? -300
                   : pick == 1 ? -262
                               : -60,
              hi = pick == 0   ? 300
                   : pick == 1 ? -245
                               : 60;
    a = nonzero(pick > 1 && coin() ? entry() : double_at(between(lo, hi)));
    const double y = pick > 1 && coin() ? ys[rng() % 11] : double_at(between(lo, hi));
    b = 2 * a * y;
    c = a * y * y;
    if (coin()) {
        const double near = from_bits(bits(c) + static_cast<u64>(between(-2, 2)));
        if (std::isfinite(near) && std::signbit(near) == std::signbit(c)) c = near;
    }
    if (coin()) b = -b;
}

// A 128-bit radicand with its root in [2^63, 2^64), near a square or a tie or anywhere, and a
// first estimate of the root from good to absurd.
void isqrt_case() {
    const u64 q = rng() | u64{1} << 63;
    u128 m = u128{q} * q;
    switch (rng() % 4) {
    case 0: // q² − 1 … q² + 3
        if (q != u64{1} << 63 || coin())
            m = m + u128::of_signed(between(q == u64{1} << 63 ? 0 : -1, 3));
        break;
    case 1: // near q² + q, the point where the root passes q + ½
        m = m + q + u128::of_signed(between(-2, 2));
        break;
    case 2: // (q + 1)² − 1 and a little below
        m = m + u128{q} * 2 - static_cast<u64>(between(0, 2));
        break;
    default: {
        const u64 high = rng() | u64{1} << 62;
        m = u128{high, rng()};
        break;
    }
    }
    u64 estimate;
    switch (rng() % 6) {
    case 0:
        estimate = rng() % 3 == 0 ? 0 : rng() % 2 ? ~u64{0} : u64{1} << 63;
        break;
    case 1:
        estimate = rng();
        break;
    case 2:
        estimate = q ^ (u64{1} << between(0, 63));
        break;
    case 3:
        estimate = q + static_cast<u64>(between(-40, 40));
        break;
    case 4:
        estimate = q >> between(1, 63);
        break;
    default:
        estimate = q ^ bits_of(between(1, 64));
        break;
    }
    check_isqrt(m, estimate);
}

// Operands for the operations, of the kind picked: anywhere, near the ties of each operation,
// near double's limits, specials, and anywhere in the extended range.
void operation_case(u64 kind) {
    switch (kind) {
    case 0:
        check_operations(double_parts(any_double()), double_parts(any_double()));
        break;
    case 1: {
        const int e = between(-1074, 1023);
        check_operations(double_parts(double_at(e)), double_parts(double_at(nearby_exp(e))));
        break;
    }
    case 2:
    case 3:
    case 4:
    case 5:
    case 6: {
        // Near a tie of the product (twice as often), of the quotient and of the sum, and near
        // cancellation.
        static void (*const pair[])(double &, double &) = {
            product_near_tie, product_near_tie, quotient_near_tie, sum_near_tie, near_cancellation};
        double a, b;
        pair[kind - 2](a, b);
        check_operations(double_parts(a), double_parts(b));
        break;
    }
    case 7:
        check_operations(near_square(), double_parts(double_at(between(-20, 20))));
        break;
    case 8:
        check_operations(double_boundary(), double_parts(double_at(between(-3, 3))));
        break;
    case 9: {
        const Parts x = special();
        check_operations(x, coin() ? x : special());
        break;
    }
    case 10: {
        // Anywhere in the extended range, denormals and overflow among the results.
        const int e = rng() % 3 == 0   ? between(-16445, -16300)
                      : rng() % 2 == 0 ? between(16300, 16383)
                                       : between(-16445, 16383);
        const int f = rng() % 2 ? between(-16445, 16383) : e + between(-70, 70);
        check_operations(extended_at(e), extended_at(std::max(-16445, std::min(16383, f))));
        break;
    }
    case 11: {
        // Results that straddle the limits: products and quotients of values near 2^±8192.
        const int e = between(8150, 8200) * (coin() ? 1 : -1);
        const int f = (coin() ? e : -e) + between(-70, 70);
        check_operations(extended_at(e), with_exp(extended_at(0), f));
        break;
    }
    default: {
        // NaN operands: one or two, of both signs and any payload, quiet and signalling.
        const Parts x = any_nan(), y = beside_nan(x);
        if (coin())
            check_operations(x, y);
        else
            check_operations(y, x);
        break;
    }
    }
}

// Coefficients for the formulas, of the kind picked: as typed, cancelling, ordinary, NaNs
// among them, and anywhere; or a case of the integer square root.
void formula_case(u64 kind) {
    double a, b, c;
    switch (kind) {
    case 12:
        check_formulas(nonzero(entry()), entry(), entry());
        break;
    case 13:
        cancelling(a, b, c);
        check_formulas(a, b, c);
        break;
    case 14:
        check_formulas(nonzero(double_at(between(-500, 500))), double_at(between(-500, 500)),
                       double_at(between(-500, 500)));
        break;
    case 16: {
        // NaN coefficients and NaN discriminants, through the widening, the formulas and the
        // rounding back to double.
        a = entry(), b = entry(), c = entry();
        double *const pick[] = {&a, &b, &c};
        *pick[rng() % 3] = nan_double();
        if (coin()) *pick[rng() % 3] = nan_double();
        check_formulas(a, b, c);
        check_roots(a, b, coin() ? nan_double() : std::fabs(entry()));
        break;
    }
    case 17:
        isqrt_case();
        break;
    default:
        check_formulas(nonzero(any_double()), any_double(), any_double());
        break;
    }
}

void one_case() {
    const u64 kind = rng() % 19;
    if (kind <= 11 || kind == 15)
        operation_case(kind);
    else
        formula_case(kind);
}

} // namespace

int main(int argc, char **argv) {
    long cases = 1000000;
    if (const char *env = std::getenv("SOFT_DIFF_CASES")) cases = std::atol(env);
    if (argc > 1) cases = std::atol(argv[1]);
    u64 seed = 20240601;
    if (const char *env = std::getenv("SOFT_DIFF_SEED")) seed = std::strtoull(env, nullptr, 10);
    rng.seed(seed);

    mpfr_set_emin(-16444);
    mpfr_set_emax(16384);

    for (long i = 0; i < cases; ++i) one_case();

    const char *refs = have_x87 ? "MPFR and the x87" : "MPFR";
    std::printf("%ld cases, %ld checks against %s, seed %" PRIu64 ": %ld mismatches\n", cases,
                checks, refs, seed, failures);
    return failures == 0 ? 0 : 1;
}
