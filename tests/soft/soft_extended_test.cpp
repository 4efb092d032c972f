// The software extended type on its own: results worked out by hand (or with exact integer
// arithmetic), so these run the same on every target, aarch64 under emulation among them.
#include "core/soft_extended.h"
#include "core/wide.h"
#include "soft_parts.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <ostream>
#include <vector>

namespace {

using u64 = std::uint64_t;

// A finite value as (-1)^neg · sig · 2^(exp − 63); sig 0 for zero.
struct V {
    bool neg;
    int exp;
    u64 sig;
};

bool operator==(const V &x, const V &y) {
    return x.neg == y.neg && x.sig == y.sig && (x.sig == 0 || x.exp == y.exp);
}

std::ostream &operator<<(std::ostream &os, const V &v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s0x%016llxp%+d", v.neg ? "-" : "",
                  static_cast<unsigned long long>(v.sig), v.exp - 63);
    return os << buf;
}

V parts(soft_extended x) {
    EXPECT_FALSE(x.is_nan() || x.is_inf());
    return {x.negative(), x.is_zero() ? 0 : x.exponent(), x.is_zero() ? 0 : x.significand()};
}

soft_extended ext(V v) {
    return soft_extended_parts::from_parts(v.neg, v.exp, v.sig);
}

u64 bits(double d) {
    u64 b;
    std::memcpy(&b, &d, sizeof b);
    return b;
}

constexpr u64 kOne = u64{1} << 63; // the significand of 1

// --- widening and conversion back -----------------------------------------------------------

TEST(SoftExtended, WideningFromDoubleIsExactAndRoundTrips) {
    const double values[] = {0.0,
                             -0.0,
                             1.0,
                             -1.5,
                             0.1,
                             1e300,
                             DBL_MAX,
                             -DBL_MAX,
                             DBL_MIN,
                             0x1p-1074,
                             -0x1p-1074,
                             0x1.8p-1073,
                             0x0.fffffffffffffp-1022,
                             9e99,
                             1e-9,
                             HUGE_VAL,
                             -HUGE_VAL};
    for (double v : values) EXPECT_EQ(bits(static_cast<double>(soft_extended(v))), bits(v)) << v;
    EXPECT_EQ(parts(soft_extended(0x1p-1074)), (V{false, -1074, kOne}));
    EXPECT_EQ(parts(soft_extended(0x1.8p-1073)), (V{false, -1073, kOne | kOne >> 1}));
    EXPECT_EQ(parts(soft_extended(-3.0)), (V{true, 1, kOne | kOne >> 1}));
    EXPECT_TRUE(signbit(soft_extended(-0.0)));
}

struct ToDouble {
    V from;
    double to;
};

void PrintTo(const ToDouble &c, std::ostream *os) {
    *os << c.from;
}

class RoundingToDouble : public ::testing::TestWithParam<ToDouble> {};

TEST_P(RoundingToDouble, GivesTheNearestDoubleTiesToEven) {
    const double d = static_cast<double>(ext(GetParam().from));
    EXPECT_EQ(bits(d), bits(GetParam().to)) << d;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RoundingToDouble,
    ::testing::Values(
        // Ties at 53 bits go to even; anything past the tie goes up.
        ToDouble{{false, 0, kOne | 0x400}, 1.0}, ToDouble{{false, 0, kOne | 0xc00}, 1 + 0x1p-51},
        ToDouble{{false, 0, kOne | 0x401}, 1 + 0x1p-52}, ToDouble{{true, 0, kOne | 0x3ff}, -1.0},
        // Subnormal results: the precision shrinks with the exponent.
        ToDouble{{false, -1074, kOne}, 0x1p-1074},
        ToDouble{{false, -1075, kOne}, 0.0}, // half the smallest: a tie, to 0
        ToDouble{{true, -1075, kOne}, -0.0}, // the sign stays
        ToDouble{{false, -1075, kOne | 1}, 0x1p-1074}, ToDouble{{false, -1076, ~u64{0}}, 0.0},
        ToDouble{{false, -1074, kOne | kOne >> 1}, 0x1p-1073}, // 1.5 units: to even, 2
        ToDouble{{false, -1073, kOne | kOne >> 2}, 0x1p-1073}, // 2.5 units: to even, 2
        ToDouble{{false, -1023, 0xfffffffffffffc00}, DBL_MIN}, // rounds up into the normals
        ToDouble{{false, -1030, 0x8000000000000001}, 0x1p-1030},
        ToDouble{{false, -2000, kOne}, 0.0},
        // The top of the range: a tie between DBL_MAX and 2^1024 goes to infinity.
        ToDouble{{false, 1023, 0xfffffffffffff800}, DBL_MAX},
        ToDouble{{false, 1023, 0xfffffffffffffbff}, DBL_MAX},
        ToDouble{{false, 1023, 0xfffffffffffffc00}, HUGE_VAL},
        ToDouble{{true, 1024, kOne}, -HUGE_VAL}, ToDouble{{false, 16000, kOne}, HUGE_VAL}));

// --- the operations, each rounded once to 64 bits -------------------------------------------

enum class Op { add, sub, mul, div };

soft_extended apply(soft_extended x, Op op, soft_extended y) {
    switch (op) {
    case Op::add:
        return x + y;
    case Op::sub:
        return x - y;
    case Op::mul:
        return x * y;
    case Op::div:
        return x / y;
    }
    return {};
}

struct Binary {
    V x;
    Op op;
    V y;
    V result;
};

void PrintTo(const Binary &c, std::ostream *os) {
    *os << c.x << " op" << static_cast<int>(c.op) << " " << c.y;
}

class BinaryOperation : public ::testing::TestWithParam<Binary> {};

TEST_P(BinaryOperation, RoundsTheExactResultOnceTo64Bits) {
    const Binary &c = GetParam();
    EXPECT_EQ(parts(apply(ext(c.x), c.op, ext(c.y))), c.result);
}

constexpr V one{false, 0, kOne};
constexpr V minus_one{true, 0, kOne};
constexpr V zero{false, 0, 0};
constexpr V minus_zero{true, 0, 0};

constexpr V pow2(int e) {
    return {false, e, kOne};
}

INSTANTIATE_TEST_SUITE_P(
    Exact, BinaryOperation,
    ::testing::Values(
        Binary{{false, 1, kOne | kOne >> 1},
               Op::mul,
               {false, 2, kOne | kOne >> 2},
               {false, 3, 0xf000000000000000}},
        Binary{{false, 0, 0xfffffffffffff800}, Op::add, pow2(-52), pow2(1)}, // carry to a new bit
        Binary{one, Op::sub, {false, -1, 0xfffffffffffffc00}, pow2(-54)},    // cancellation
        Binary{pow2(0), Op::div, pow2(2), pow2(-2)},
        Binary{{false, 1, kOne | kOne >> 1}, Op::div, {false, 0, kOne | kOne >> 1}, pow2(1)},
        // 20 · 0.05 is 1 + 2^-54 exactly: room enough in 64 bits.
        Binary{{false, 4, 0xa000000000000000},
               Op::mul,
               {false, -5, 0xccccccccccccd000},
               {false, 0, kOne | 0x200}}));

INSTANTIATE_TEST_SUITE_P(
    Rounded, BinaryOperation,
    ::testing::Values(
        // (1 + 2^-32)² = 1 + 2^-31 + 2^-64: a tie, to even.
        Binary{{false, 0, kOne | u64{1} << 31},
               Op::mul,
               {false, 0, kOne | u64{1} << 31},
               {false, 0, kOne | u64{1} << 32}},
        // (1 + 2^-32)(1 + 2^-31 + 2^-32) = 1 + 2^-30 + 2^-63 + 2^-64: a tie from odd, up.
        Binary{{false, 0, kOne | u64{1} << 31},
               Op::mul,
               {false, 0, kOne | u64{3} << 31},
               {false, 0, kOne | u64{1} << 33 | 2}},
        // (1 + 2^-32)(1 + 2^-32 + 2^-52) = 1 + 2^-31 + 2^-52 + 2^-64 + 2^-84: past the tie, up.
        Binary{{false, 0, kOne | u64{1} << 31},
               Op::mul,
               {false, 0, kOne | u64{1} << 31 | u64{1} << 11},
               {false, 0, kOne | u64{1} << 32 | u64{1} << 11 | 1}},
        // 1 + 2^-64 is a tie, to even; 1 + 3·2^-64 is a tie from odd, up.
        Binary{one, Op::add, pow2(-64), one},
        Binary{one, Op::add, {false, -63, kOne | kOne >> 1}, {false, 0, kOne | 2}},
        // Below 1 the unit is 2^-64: 1 − 2^-65 is a tie (to 1), 1 − 3·2^-66 goes down.
        Binary{one, Op::sub, pow2(-65), one},
        Binary{one, Op::sub, {false, -65, kOne | kOne >> 1}, {false, -1, ~u64{0}}},
        Binary{one, Op::sub, pow2(-70), one},
        // A far smaller operand only rounds: 1 + 2^-200 is 1, 1 − 2^-200 too.
        Binary{one, Op::add, pow2(-200), one}, Binary{minus_one, Op::add, pow2(-200), minus_one},
        // 1/3 and 2/3: 0xaaaa... with the rest above a half, up.
        Binary{one, Op::div, {false, 1, kOne | kOne >> 1}, {false, -2, 0xaaaaaaaaaaaaaaab}},
        Binary{pow2(1), Op::div, {true, 1, kOne | kOne >> 1}, {true, -1, 0xaaaaaaaaaaaaaaab}},
        // 1/10 goes up too; 1/7 has the rest below a half: down.
        Binary{one, Op::div, {false, 3, 0xa000000000000000}, {false, -4, 0xcccccccccccccccd}},
        Binary{one, Op::div, {false, 2, 0xe000000000000000}, {false, -3, 0x9249249249249249}}));

INSTANTIATE_TEST_SUITE_P(
    FormatLimits, BinaryOperation,
    ::testing::Values(
        // Past 2^16384: infinity is no V, so the top value times 1 stays and 2^16383 · 2 overflows
        // (see the test below); here the largest finite value survives a sum that rounds down.
        Binary{{false, 16383, ~u64{0}}, Op::add, pow2(16383 - 65), {false, 16383, ~u64{0}}},
        // Gradual underflow below 2^-16382, exact as long as the bits fit.
        Binary{pow2(-16382), Op::mul, pow2(-1), pow2(-16383)},
        Binary{pow2(-16382), Op::mul, pow2(-63), pow2(-16445)},
        // Half the smallest denormal is a tie, to 0; 1.5 of it goes to 2 of it.
        Binary{pow2(-16382), Op::mul, pow2(-64), zero},
        Binary{pow2(-16445), Op::mul, {false, 0, kOne | kOne >> 1}, pow2(-16444)},
        // Denormal bits are rounded at the last place the format has there.
        Binary{{false, -16440, kOne | 1}, Op::add, zero, {false, -16440, kOne}},
        Binary{{false, -16440, 0xffffffffffffffff}, Op::add, zero, pow2(-16439)},
        // The sign of a result that underflows to zero stays.
        Binary{{true, -9000, kOne}, Op::mul, pow2(-9000), minus_zero}));

INSTANTIATE_TEST_SUITE_P(
    SignedZeros, BinaryOperation,
    ::testing::Values(
        Binary{zero, Op::add, zero, zero}, Binary{minus_zero, Op::add, minus_zero, minus_zero},
        Binary{zero, Op::add, minus_zero, zero}, Binary{minus_zero, Op::add, zero, zero},
        Binary{minus_zero, Op::sub, zero, minus_zero}, Binary{zero, Op::sub, zero, zero},
        Binary{minus_zero, Op::sub, minus_zero, zero}, Binary{one, Op::sub, one, zero},
        Binary{minus_one, Op::add, one, zero}, Binary{minus_one, Op::sub, minus_one, zero},
        Binary{minus_zero, Op::add, one, one}, Binary{one, Op::add, minus_zero, one},
        Binary{minus_zero, Op::mul, pow2(2), minus_zero},
        Binary{minus_zero, Op::mul, {true, 2, kOne}, zero},
        Binary{zero, Op::div, {true, 1, kOne | kOne >> 1}, minus_zero},
        Binary{minus_zero, Op::div, minus_one, zero}));

// --- the square root ------------------------------------------------------------------------

struct Root {
    V x;
    V root;
};

void PrintTo(const Root &c, std::ostream *os) {
    *os << c.x;
}

class SquareRoot : public ::testing::TestWithParam<Root> {};

TEST_P(SquareRoot, RoundsTo64Bits) {
    EXPECT_EQ(parts(sqrt(ext(GetParam().x))), GetParam().root);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SquareRoot,
    ::testing::Values(
        Root{{false, 3, 0x9000000000000000}, {false, 1, 0xc000000000000000}}, // √9 = 3
        Root{pow2(-1074), pow2(-537)}, Root{pow2(-16445), {false, -8223, 0xb504f333f9de6484}},
        Root{pow2(1), {false, 0, 0xb504f333f9de6484}},                        // √2
        Root{{false, 1, 0xc000000000000000}, {false, 0, 0xddb3d742c265539e}}, // √3
        Root{{false, -1, 0xfffffffffffffffe}, {false, -1, 0xffffffffffffffff}}, Root{zero, zero},
        Root{minus_zero, minus_zero},
        // (2^26 + 1)² and the double just below it.
        Root{{false, 52, 0x8000004000000800}, {false, 26, 0x8000002000000000}},
        Root{{false, 52, 0x8000004000000000}, {false, 26, 0x8000001ffffffc00}},
        // Significands that make the 128-bit radicand q² + q + t: the root is within (t − ¼)/2q
        // of a tie, below it for t ≤ 0 and above it for t > 0.
        Root{{false, 1, 0xffffffffffffffff}, {false, 0, 0xffffffffffffffff}},   // t = 0
        Root{{false, 1, 0xfffffffffffffffd}, {false, 0, 0xfffffffffffffffe}},   // t = −2
        Root{{false, 0, 0x8000000000000003}, {false, 0, 0x8000000000000001}},   // t = −2
        Root{{false, 0, 0x9aff217c5d831db3}, {false, 0, 0x8cda5db1ce4c605b}},   // t = 2
        Root{{false, 1, 0xe6f077a8c3dc6dca}, {false, 0, 0xf325a24e31b39fa6}},   // t = 2
        Root{{false, 1, 0xbfb0da538135a2aa}, {false, 0, 0xdd862077061349ea}})); // t = 6

// Integer square roots of near-squares from estimates good, poor and absurd: the result must not
// depend on the estimate. Roots are checked by their definition, r² <= m < (r + 1)².

// x² as hi · 2^64 + lo, in 32-bit halves so that it needs no 128-bit type.
void square(u64 x, u64 &hi, u64 &lo) {
    const u64 x0 = x & 0xffffffff, x1 = x >> 32;
    const u64 p00 = x0 * x0, p01 = x0 * x1, p11 = x1 * x1;
    const u64 mid = (p00 >> 32) + 2 * (p01 & 0xffffffff);
    lo = (mid << 32) | (p00 & 0xffffffff);
    hi = p11 + 2 * (p01 >> 32) + (mid >> 32);
}

// hi · 2^64 + lo + d for a small d of either sign.
void offset(u64 &hi, u64 &lo, long long d) {
    const u64 before = lo;
    lo += static_cast<u64>(d);
    if (d > 0 && lo < before) ++hi;
    if (d < 0 && lo > before) --hi;
}

TEST(IntegerSquareRoot, IsTheFloorFromAnyEstimate) {
    std::uint64_t state = 0x9e3779b97f4a7c15;
    auto next = [&state] { // xorshift64*: a fixed sequence on every target
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return state * 0x2545f4914f6cdd1d;
    };
    std::vector<u64> roots = {kOne,        kOne + 1,           ~u64{0},
                              ~u64{0} - 1, 0xb504f333f9de6484, 0xddb3d742c265539e};
    for (int i = 0; i < 200; ++i) roots.push_back(next() | kOne);
    for (const u64 q : roots) {
        u64 sq_hi, sq_lo;
        square(q, sq_hi, sq_lo);
        // q² − 1 (root q − 1), q², q² + 1, q² + q (just below the tie), (q + 1)² − 1 = q² + 2q.
        const long long below = q == kOne ? 0 : -1; // 2^126 − 1 is outside the domain
        for (const long long d : {below, 0LL, 1LL, 2LL}) {
            u64 hi = sq_hi, lo = sq_lo;
            offset(hi, lo, d);
            const u64 root = d < 0 ? q - 1 : q;
            const u64 estimates[] = {0,
                                     1,
                                     kOne,
                                     ~u64{0},
                                     q,
                                     q - 1,
                                     q / 2,
                                     q >> 32,
                                     q - 65536,
                                     q + (q < ~u64{0}),
                                     next(),
                                     next() | kOne,
                                     q ^ (u64{1} << 40),
                                     q ^ 0xffff};
            for (const u64 e : estimates)
                EXPECT_EQ(wide::isqrt({hi, lo}, e), root)
                    << std::hex << "m = " << hi << ":" << lo << ", estimate " << e;
        }
        // q² + q and q² + 2q = (q + 1)² − 1, the top of q's range.
        for (int times = 1; times <= 2; ++times) {
            u64 hi = sq_hi, lo = sq_lo;
            for (int t = 0; t < times; ++t) {
                lo += q;
                if (lo < q) ++hi;
            }
            for (const u64 e : {u64{0}, ~u64{0}, q + 1, q / 3 * 2, next()})
                EXPECT_EQ(wide::isqrt({hi, lo}, e), q)
                    << std::hex << "m = " << hi << ":" << lo << ", estimate " << e;
        }
    }
    // The ends of the domain.
    EXPECT_EQ(wide::isqrt({~u64{0}, ~u64{0}}, 0), ~u64{0});
    EXPECT_EQ(wide::isqrt({~u64{0}, ~u64{0}}, kOne), ~u64{0});
    EXPECT_EQ(wide::isqrt({u64{1} << 62, 0}, ~u64{0}), kOne);
}

// --- NaNs, bit for bit as the x87 gives them ------------------------------------------------

constexpr u64 kQuiet = u64{1} << 62;       // the quiet bit of a NaN's significand
constexpr u64 kDefaultNan = kOne | kQuiet; // the x87's default NaN, negative

struct Nan {
    bool neg;
    u64 sig;
};

bool operator==(const Nan &x, const Nan &y) {
    return x.neg == y.neg && x.sig == y.sig;
}

std::ostream &operator<<(std::ostream &os, const Nan &n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%snan(0x%016llx)", n.neg ? "-" : "",
                  static_cast<unsigned long long>(n.sig));
    return os << buf;
}

Nan nan_of(soft_extended x) {
    EXPECT_TRUE(x.is_nan());
    return {x.negative(), x.significand()};
}

soft_extended nan(Nan n) {
    return soft_extended_parts::nan(n.neg, n.sig);
}

// An operand: a NaN, or a finite value, or an infinity.
struct Operand {
    enum { value, nan, inf } kind;
    V v;
    Nan n;
};

Operand num(V v) {
    return {Operand::value, v, {}};
}
Operand qnan(bool neg, u64 payload) {
    return {Operand::nan, {}, {neg, kOne | kQuiet | payload}};
}
Operand snan(bool neg, u64 payload) { // payload != 0
    return {Operand::nan, {}, {neg, kOne | payload}};
}
Operand infinity(bool neg) {
    return {Operand::inf, {}, {neg, 0}};
}

soft_extended make(const Operand &o) {
    switch (o.kind) {
    case Operand::nan:
        return nan(o.n);
    case Operand::inf:
        return soft_extended(o.n.neg ? -HUGE_VAL : HUGE_VAL);
    default:
        return ext(o.v);
    }
}

std::ostream &operator<<(std::ostream &os, const Operand &o) {
    if (o.kind == Operand::nan) return os << o.n;
    if (o.kind == Operand::inf) return os << (o.n.neg ? "-inf" : "inf");
    return os << o.v;
}

struct NanOperation {
    Operand x;
    Op op;
    Operand y;
    Nan result;
};

void PrintTo(const NanOperation &c, std::ostream *os) {
    *os << c.x << " op" << static_cast<int>(c.op) << " " << c.y;
}

class NanResult : public ::testing::TestWithParam<NanOperation> {};

TEST_P(NanResult, IsTheOneTheX87Gives) {
    const NanOperation &c = GetParam();
    EXPECT_EQ(nan_of(apply(make(c.x), c.op, make(c.y))), c.result);
}

INSTANTIATE_TEST_SUITE_P(
    OneNan, NanResult,
    ::testing::Values(
        // The NaN as it is, whichever side it is on: subtraction does not negate it.
        NanOperation{num(one), Op::sub, qnan(false, 5), {false, kOne | kQuiet | 5}},
        NanOperation{num(one), Op::sub, qnan(true, 5), {true, kOne | kQuiet | 5}},
        NanOperation{qnan(true, 5), Op::sub, num(one), {true, kOne | kQuiet | 5}},
        NanOperation{num(minus_one), Op::add, qnan(true, 7), {true, kOne | kQuiet | 7}},
        NanOperation{num(zero), Op::sub, qnan(false, 0), {false, kDefaultNan}},
        // A signalling NaN is quieted, its payload kept.
        NanOperation{snan(false, 0x1234), Op::add, num(one), {false, kOne | kQuiet | 0x1234}},
        NanOperation{num(one), Op::sub, snan(true, 1), {true, kOne | kQuiet | 1}},
        // A NaN comes before an invalid operation: 0 · NaN, ∞ − NaN, 0 / NaN are that NaN.
        NanOperation{num(zero), Op::mul, snan(true, 9), {true, kOne | kQuiet | 9}},
        NanOperation{infinity(false), Op::sub, qnan(false, 3), {false, kOne | kQuiet | 3}},
        NanOperation{qnan(false, 3), Op::div, num(zero), {false, kOne | kQuiet | 3}},
        NanOperation{num(zero), Op::div, qnan(true, 3), {true, kOne | kQuiet | 3}}));

INSTANTIATE_TEST_SUITE_P(
    TwoNans, NanResult,
    ::testing::Values(
        // The larger significand, whatever the signs and the order.
        NanOperation{qnan(false, 1), Op::add, qnan(true, 2), {true, kOne | kQuiet | 2}},
        NanOperation{qnan(true, 2), Op::mul, qnan(false, 1), {true, kOne | kQuiet | 2}},
        NanOperation{qnan(false, 1), Op::sub, qnan(true, 2), {true, kOne | kQuiet | 2}},
        // Equal significands: the positive one.
        NanOperation{qnan(true, 4), Op::add, qnan(false, 4), {false, kOne | kQuiet | 4}},
        NanOperation{qnan(false, 4), Op::sub, qnan(true, 4), {false, kOne | kQuiet | 4}},
        NanOperation{qnan(true, 4), Op::div, qnan(true, 4), {true, kOne | kQuiet | 4}},
        // A quiet NaN over a signalling one, even where the payload below the quiet bit is
        // smaller; of two signalling NaNs the larger, quieted.
        NanOperation{snan(false, kQuiet - 1), Op::add, qnan(true, 0), {true, kDefaultNan}},
        NanOperation{qnan(false, 0), Op::mul, snan(true, kQuiet - 1), {false, kDefaultNan}},
        NanOperation{snan(false, 6), Op::sub, snan(true, 8), {true, kOne | kQuiet | 8}},
        NanOperation{snan(true, 6), Op::div, snan(false, 6), {false, kOne | kQuiet | 6}}));

INSTANTIATE_TEST_SUITE_P(
    InvalidOperations, NanResult,
    ::testing::Values(NanOperation{infinity(false), Op::sub, infinity(false), {true, kDefaultNan}},
                      NanOperation{infinity(true), Op::add, infinity(false), {true, kDefaultNan}},
                      NanOperation{num(zero), Op::mul, infinity(true), {true, kDefaultNan}},
                      NanOperation{num(minus_zero), Op::div, num(zero), {true, kDefaultNan}},
                      NanOperation{infinity(true), Op::div, infinity(true), {true, kDefaultNan}}));

TEST(SoftExtended, SquareRootAndNegationOfNans) {
    EXPECT_EQ(nan_of(sqrt(nan({true, kOne | 3}))), (Nan{true, kOne | kQuiet | 3}));
    EXPECT_EQ(nan_of(sqrt(nan({false, kOne | kQuiet | 3}))), (Nan{false, kOne | kQuiet | 3}));
    EXPECT_EQ(nan_of(sqrt(soft_extended(-2.0))), (Nan{true, kDefaultNan}));
    // Negation flips the sign alone: a signalling NaN stays signalling.
    EXPECT_EQ(nan_of(-nan({false, kOne | 3})), (Nan{true, kOne | 3}));
    // A significand without its top bit gets it; one with no fraction, the quiet bit too.
    EXPECT_EQ(nan_of(nan({false, 3})), (Nan{false, kOne | 3}));
    EXPECT_EQ(nan_of(nan({false, kOne})), (Nan{false, kDefaultNan}));
    EXPECT_EQ(nan_of(nan({true, 0})), (Nan{true, kDefaultNan}));
}

double from_bits(u64 b) {
    double d;
    std::memcpy(&d, &b, sizeof d);
    return d;
}

TEST(SoftExtended, NanConversionsKeepSignAndPayloadAsTheX87Does) {
    // From double: the fraction moves to the top of the significand, quieted.
    const struct {
        u64 from;
        Nan to;
    } widen[] = {
        {0x7ff0000000000001, {false, kOne | kQuiet | u64{1} << 11}}, // signalling
        {0xfff8000000000000, {true, kDefaultNan}},                   // double's default NaN
        {0x7fffffffffffffff, {false, ~u64{0} << 11}},
        {0xfff4000000000abc, {true, kOne | kQuiet | u64{0x4000000000abc} << 11}},
    };
    for (const auto &c : widen) EXPECT_EQ(nan_of(soft_extended(from_bits(c.from))), c.to);
    // To double: the top 52 bits of the fraction, quieted; the 11 below are dropped.
    const struct {
        Nan from;
        u64 to;
    } narrow[] = {
        {{true, kOne | 0x7ff}, 0xfff8000000000000},
        {{false, kOne | kQuiet | u64{0xabc} << 11 | 0x7ff}, 0x7ff8000000000abc},
        {{false, kOne | u64{1} << 11}, 0x7ff8000000000001},
        {{true, ~u64{0}}, 0xffffffffffffffff},
    };
    for (const auto &c : narrow) EXPECT_EQ(bits(static_cast<double>(nan(c.from))), c.to) << c.from;
    // Through the extended type and back, a quiet double NaN is unchanged.
    for (const u64 b : {u64{0x7ff8000000000000}, u64{0xfffc0000deadbeef}})
        EXPECT_EQ(bits(static_cast<double>(soft_extended(from_bits(b)))), b);
}

// --- from_parts with exponents far outside the format ----------------------------------------

TEST(SoftExtended, FromPartsFarOutsideTheRangeGivesZeroOrInfinity) {
    // The significand is normalised by up to 63 places, the exponent with it; near the ends of
    // int32 that must neither overflow nor wrap around.
    const struct {
        bool neg;
        std::int32_t exp;
        u64 sig;
    } zeros[] = {{false, INT32_MIN, 1},      {true, INT32_MIN, 1},      {false, INT32_MIN, ~u64{0}},
                 {false, INT32_MIN + 62, 1}, {true, INT32_MIN + 63, 3}, {false, -16447, ~u64{0}},
                 {false, -16383 - 64, kOne}, {false, INT32_MAX, 0}};
    for (const auto &c : zeros) {
        const soft_extended x = soft_extended_parts::from_parts(c.neg, c.exp, c.sig);
        EXPECT_TRUE(x.is_zero()) << c.exp << " " << c.sig;
        EXPECT_EQ(signbit(x), c.neg);
    }
    for (const std::int32_t e : {INT32_MAX, INT32_MAX - 63, 16384 + 63, 1 << 20, (1 << 20) + 1}) {
        const soft_extended x = soft_extended_parts::from_parts(true, e, 1);
        EXPECT_TRUE(x.is_inf() && x.negative()) << e;
    }
    // Just inside the ends of the format, after the shift.
    EXPECT_EQ(parts(soft_extended_parts::from_parts(false, -16382, 1)), pow2(-16445));
    EXPECT_EQ(parts(soft_extended_parts::from_parts(false, 16383 + 63, 1)), pow2(16383));
}

// --- what the dialogue relies on: signs, comparisons, no traps ------------------------------

TEST(SoftExtended, RoundsTwiceOnTheWayToDoubleAsTheX87Does) {
    // 1 + 2^-52 + 2^-53 − 2^-70 rounds to 64 bits as 1 + 2^-52 + 2^-53, a tie at 53 bits that
    // then goes to even: 1 + 2^-51, where one rounding of the exact sum would give 1 + 2^-52.
    const double s =
        static_cast<double>(soft_extended(1 + 0x1p-52) + soft_extended(0x1p-53 - 0x1p-70));
    EXPECT_EQ(s, 1 + 0x1p-51);
    // The same among the subnormals: 1.5 units of 2^-1074 less a trifle is 1.5 units at 64
    // bits, and that tie goes to 2 units.
    const double t =
        static_cast<double>(ext({false, -1074, kOne | kOne >> 1}) + ext({true, -1200, kOne}));
    EXPECT_EQ(t, 0x1p-1073);
}

TEST(SoftExtended, GoesBeyondDoubleButNotBeyondTheFormat) {
    // DBL_MAX · 2 is finite here, as on the x87; back below DBL_MAX it is exact again.
    const soft_extended big = soft_extended(DBL_MAX) * soft_extended(2.0);
    EXPECT_EQ(static_cast<double>(big), HUGE_VAL);
    EXPECT_EQ(static_cast<double>(big / soft_extended(4.0)), DBL_MAX / 2);
    EXPECT_TRUE((ext(pow2(16383)) * soft_extended(2.0)).is_inf());
    EXPECT_TRUE((ext({true, 16383, ~u64{0}}) - ext(pow2(16383 - 64))).is_inf());
}

TEST(SoftExtended, ComparesExactlyAndNegates) {
    const soft_extended z(0.0), mz(-0.0), a(1.5), b(-2.0), inf(HUGE_VAL);
    const soft_extended nan = z / z;
    EXPECT_TRUE(z == mz);
    EXPECT_FALSE(z < mz);
    EXPECT_FALSE(mz < z);
    EXPECT_TRUE(b < z && z < a && b < a && a < inf && -inf < b);
    EXPECT_TRUE(a > z && b <= mz && a >= a && a != b);
    EXPECT_TRUE(ext({false, 0, kOne | 1}) > ext(one));
    EXPECT_TRUE(ext({true, 0, kOne | 1}) < ext(minus_one));
    EXPECT_TRUE(ext(pow2(-16445)) > z);
    EXPECT_FALSE(nan == nan || nan < z || nan > z || nan <= nan);
    EXPECT_TRUE(nan != nan);
    EXPECT_TRUE(signbit(-z));
    EXPECT_FALSE(signbit(-mz));
    EXPECT_EQ(bits(static_cast<double>(-z)), bits(-0.0));
    EXPECT_EQ(static_cast<double>(-a), -1.5);
}

TEST(SoftExtended, InfinitiesAndInvalidOperationsDoNotTrap) {
    const soft_extended z(0.0), one_(1.0), inf(HUGE_VAL);
    EXPECT_TRUE((inf - inf).is_nan());
    EXPECT_TRUE((z * inf).is_nan());
    EXPECT_TRUE((z / z).is_nan());
    EXPECT_TRUE((inf / inf).is_nan());
    EXPECT_TRUE(sqrt(-one_).is_nan());
    EXPECT_TRUE(((z / z) + one_).is_nan());
    EXPECT_TRUE(std::isnan(static_cast<double>(z / z)));
    EXPECT_EQ(static_cast<double>(one_ / z), HUGE_VAL);
    EXPECT_EQ(static_cast<double>(-one_ / z), -HUGE_VAL);
    EXPECT_EQ(static_cast<double>(inf + one_), HUGE_VAL);
    EXPECT_EQ(static_cast<double>(sqrt(inf)), HUGE_VAL);
    EXPECT_TRUE((one_ / inf).is_zero());
    EXPECT_TRUE(signbit(-one_ / inf));
}

} // namespace
