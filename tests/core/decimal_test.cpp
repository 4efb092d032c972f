// The program's decimal conversions against the standard library: std::from_chars (strtod where
// from_chars reports the value out of range, or cannot be trusted with it) and std::to_chars
// fixed with six decimals.
// DECIMAL_TEST_SCALE multiplies the counts of the random loops (default 1).
#include "core/decimal.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>

namespace {

std::uint64_t bits(double v) {
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

double from_bits(std::uint64_t b) {
    double v;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

long scaled(long count) {
    const char *s = std::getenv("DECIMAL_TEST_SCALE");
    const long scale = s != nullptr ? std::atol(s) : 1;
    return count * (scale > 0 ? scale : 1);
}

// libstdc++ 12's from_chars takes a fast path in double arithmetic, which is rounded twice where
// doubles are evaluated in the x87's excess precision (i386, FLT_EVAL_METHOD 2): a few texts come
// out one unit off there ("33918332995e13"; the program's parse is right). There the reference
// for the value is the C library's strtod, correctly rounded, and from_chars only for the form.
constexpr bool kFromCharsRoundsTwice = FLT_EVAL_METHOD != 0;

// A number text as the hosted library reads it: all of it taken, no sign of its own (the entry
// applies the sign after), none of the inf or nan words.
bool is_number(const std::string &text) {
    if (text.empty() || text[0] == '-' || text.find_first_of("iInN") != std::string::npos)
        return false;
    double v = 0;
    const auto r =
        std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
    return r.ptr == text.data() + text.size() &&
           (r.ec == std::errc() || r.ec == std::errc::result_out_of_range);
}

// The length of the longest prefix that the hosted library reads as a number of that form (0
// for none), and its value.
std::size_t hosted_prefix(const std::string &text, double &v) {
    if (text.empty() || text[0] == '-' || text.find_first_of("iInN") != std::string::npos) return 0;
    const auto r =
        std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
    if (r.ec == std::errc::invalid_argument) return 0;
    const std::string prefix(text.data(), r.ptr);
    if (r.ec == std::errc::result_out_of_range || kFromCharsRoundsTwice)
        v = std::strtod(prefix.c_str(), nullptr);
    return prefix.size();
}

// parse reads the whole text, a number; returns its value.
double parsed_whole(const std::string &text) {
    double v = -1;
    const char *end = decimal::parse(text.data(), text.data() + text.size(), v);
    EXPECT_EQ(end, text.data() + text.size()) << text;
    return v;
}

// What the entry gets from the hosted library for a number text.
double hosted_parse(const std::string &text) {
    double v = 0;
    const auto r =
        std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
    EXPECT_EQ(r.ptr, text.data() + text.size()) << text;
    if (r.ec == std::errc::result_out_of_range) return std::strtod(text.c_str(), nullptr);
    EXPECT_EQ(r.ec, std::errc()) << text;
    return kFromCharsRoundsTwice ? std::strtod(text.c_str(), nullptr) : v;
}

// parse against the hosted library, to the bit; reports the text on a mismatch.
void expect_parse_as_hosted(const std::string &text) {
    const double v = parsed_whole(text);
    const double want = hosted_parse(text);
    ASSERT_EQ(bits(v), bits(want)) << text << ": " << v << " instead of " << want;
}

std::string fixed6(double v) {
    char buf[decimal::kFixed6Max];
    char *end = decimal::fixed6(buf, buf + sizeof buf, v);
    return end != nullptr ? std::string(buf, end) : "(too short)";
}

std::string hosted_fixed6(double v) {
    char buf[decimal::kFixed6Max];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
    EXPECT_EQ(r.ec, std::errc());
    return std::string(buf, r.ptr);
}

void expect_fixed6_as_hosted(double v) {
    ASSERT_EQ(fixed6(v), hosted_fixed6(v)) << std::hexfloat << v;
}

// ---- parse ----------------------------------------------------------------------------------

struct ParseCase {
    const char *text;
    double value;
};

void PrintTo(const ParseCase &c, std::ostream *os) {
    *os << '"' << c.text << '"';
}

class ParseTable : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTable, ValueAndHosted) {
    const std::string text = GetParam().text;
    const double v = parsed_whole(text);
    EXPECT_EQ(bits(v), bits(GetParam().value)) << std::hexfloat << v;
    expect_parse_as_hosted(text);
}

const double kInf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Values, ParseTable,
    ::testing::Values(
        ParseCase{"0", 0.0}, ParseCase{"000", 0.0}, ParseCase{"0.0e-5", 0.0}, ParseCase{"4", 4.0},
        ParseCase{".5", 0.5}, ParseCase{"5.", 5.0}, ParseCase{"1e3", 1000.0},
        ParseCase{"1E-2", 0.01}, ParseCase{"1e+2", 100.0}, ParseCase{"0.1", 0.1},
        ParseCase{"9999", 9999.0}, ParseCase{".001", 0.001}, ParseCase{"1e99", 1e99},
        ParseCase{"9e-9", 9e-9}, ParseCase{"007.50", 7.5},
        // Where the exact paths for short texts end: 19 significant digits, a product within 64
        // bits, a divisor 5^13, and just beyond each.
        ParseCase{"9999999999999999999", 9999999999999999999.0},
        ParseCase{"18446744073709551615", 18446744073709551615.0},
        ParseCase{"12345678901234567890", 12345678901234567890.0},
        ParseCase{"1234567890123456789.5", 1234567890123456789.5},
        ParseCase{"7450580596923828125e0", 7450580596923828125e0}, ParseCase{"1e27", 1e27},
        ParseCase{"1e28", 1e28}, ParseCase{"3e26", 3e26}, ParseCase{"9999e22", 9999e22},
        ParseCase{"1e-13", 1e-13}, ParseCase{"1e-14", 1e-14},
        ParseCase{"9999999999999999999e-13", 9999999999999999999e-13},
        ParseCase{".0000000000001", 1e-13}, ParseCase{"0.30000000000000004", 0.30000000000000004},
        // Up to 19 digits times 10^q, 0 <= q <= 99, from the product with the leading 64 bits
        // of 5^q. Exact up to 5^27: ties to even beyond 64 bits.
        ParseCase{"9223372036854776832", 0x1p63}, ParseCase{"9223372036854776833", 0x1p63 + 2048},
        ParseCase{"9223372036854778880", 0x1p63 + 4096},
        ParseCase{"7277816997830721536e20", 7277816997830721536e20},
        ParseCase{"9223372036854775808e23", 9223372036854775808e23},
        ParseCase{"9223372036854775807e23", 9223372036854775807e23},
        // Its ends: the last exact power, the first truncated one, the last one and beyond.
        ParseCase{"9999999999999999999e27", 9999999999999999999e27},
        ParseCase{"1000000000000000000e28", 1e46},
        ParseCase{"9999999999999999999e99", 9999999999999999999e99},
        ParseCase{"9999999999999999999e100", 9999999999999999999e100},
        // Truncated: just below a midpoint and just above one, where it still decides.
        ParseCase{"2393794025185358451e28", 2393794025185358451e28},
        ParseCase{"7916264484144394625e28", 7916264484144394625e28},
        ParseCase{"2330055647484881890e99", 2330055647484881890e99},
        ParseCase{"7184607032999558591e99", 7184607032999558591e99},
        // Where it cannot decide and leaves the value to the long arithmetic (found by a search
        // in exact arithmetic): the product lies just below a midpoint, the exact value above it
        // (the first five) or still below it (the last two).
        ParseCase{"4373163398258354129e28", 4373163398258354129e28},
        ParseCase{"0.4373163398258354129e47", 4373163398258354129e28},
        ParseCase{"2306154443575024592e40", 2306154443575024592e40},
        ParseCase{"2383512913057386644e80", 2383512913057386644e80},
        ParseCase{"6287803280619307725e99", 6287803280619307725e99},
        ParseCase{"9447141965553741946e28", 9447141965553741946e28},
        ParseCase{"4709768477569802716e99", 4709768477569802716e99},
        // Halfway between two doubles: to the even one.
        ParseCase{"9007199254740993", 0x1p53}, ParseCase{"9007199254740995", 0x1p53 + 4},
        ParseCase{"9007199254740993.0000001", 0x1p53 + 2},
        ParseCase{"1.00000000000000011102230246251565404236316680908203125", 1.0},
        ParseCase{"1.00000000000000011102230246251565404236316680908203126", 1.0 + 0x1p-52},
        // The ends of the range.
        ParseCase{"1.7976931348623157e308", DBL_MAX}, ParseCase{"1.7976931348623158e308", DBL_MAX},
        ParseCase{"1.7976931348623159e308", kInf}, ParseCase{"1e309", kInf},
        ParseCase{"1e400", kInf}, ParseCase{"2.2250738585072014e-308", DBL_MIN},
        ParseCase{"2.2250738585072011e-308", DBL_MIN - DBL_TRUE_MIN},
        ParseCase{"4.9406564584124654e-324", DBL_TRUE_MIN},
        ParseCase{"2.4703282292062328e-324", DBL_TRUE_MIN},
        ParseCase{"2.4703282292062327e-324", 0.0}, ParseCase{"1e-400", 0.0},
        // Exponents far beyond the range, and digits that bring them back.
        ParseCase{"0e99999999999999999999999", 0.0}, ParseCase{"1e99999999999999999999999", kInf},
        ParseCase{"1e-99999999999999999999", 0.0},
        ParseCase{"0.00000000000000000000000000000000000000001e41", 1.0},
        ParseCase{"100000000000000000000000000000000000000000e-40", 10.0}));

// The longest prefix that is a number, and nothing read where none is.
TEST(Parse, ReadsTheLongestPrefixThatIsANumber) {
    const struct {
        const char *text;
        std::size_t length;
    } cases[] = {{"", 0},      {".", 0},     {"e1", 0},     {".e1", 0},   {"1e", 1},
                 {"1e+", 1},   {"1e-", 1},   {"+1", 0},     {"-1", 0},    {" 1", 0},
                 {"1 ", 1},    {"1.2.3", 3}, {"1e1.5", 3},  {"1e+-1", 1}, {"1ee2", 1},
                 {"inf", 0},   {"nan", 0},   {"0x1p3", 1},  {"1x", 1},    {"5.e", 2},
                 {".5e-x", 2}, {"7E+3x", 4}, {"12e3e4", 4}, {"..1", 0}};
    for (const auto &c : cases) {
        double v = -1;
        const char *end = decimal::parse(c.text, c.text + std::strlen(c.text), v);
        EXPECT_EQ(end - c.text, static_cast<std::ptrdiff_t>(c.length)) << '"' << c.text << '"';
        if (c.length == 0) {
            EXPECT_EQ(v, -1) << "changed by \"" << c.text << '"';
        }
    }
}

// Every text of up to four characters over the entry's alphabet and one letter more: the same
// prefix as the hosted library's, and the same value.
TEST(Parse, EveryShortText) {
    const std::string alphabet = "0123456789.eE+-x";
    std::string text;
    long numbers = 0;
    for (std::size_t length = 1; length <= 4; ++length) {
        std::size_t count = 1;
        for (std::size_t i = 0; i < length; ++i) count *= alphabet.size();
        text.assign(length, ' ');
        for (std::size_t n = 0; n < count; ++n) {
            for (std::size_t i = 0, k = n; i < length; ++i, k /= alphabet.size())
                text[i] = alphabet[k % alphabet.size()];
            double want = -1;
            const std::size_t prefix = hosted_prefix(text, want);
            double v = -1;
            const char *end = decimal::parse(text.data(), text.data() + length, v);
            ASSERT_EQ(static_cast<std::size_t>(end - text.data()), prefix) << '"' << text << '"';
            if (prefix == 0) continue;
            ++numbers;
            ASSERT_EQ(bits(v), bits(want)) << text;
        }
    }
    EXPECT_GT(numbers, 10000); // the loop did reach the numbers
}

// Random numbers of up to sixteen characters, digits leaning to 0 and 9 where carries and
// ties sit.
TEST(Parse, RandomTextsUpToSixteen) {
    std::mt19937_64 rng(20240601);
    const char digits[] = "0123456789000999";
    auto pick = [&](std::uint64_t n) { return static_cast<std::size_t>(rng() % n); };
    for (long n = scaled(200000); n > 0; --n) {
        std::string text;
        for (std::size_t i = pick(12); i > 0; --i) text += digits[pick(16)];
        if (pick(2) != 0) {
            text += '.';
            for (std::size_t i = pick(12); i > 0; --i) text += digits[pick(16)];
        }
        if (pick(2) != 0) {
            text += "eE"[pick(2)];
            if (pick(2) != 0) text += "+-"[pick(2)];
            for (std::size_t i = 1 + pick(3); i > 0; --i) text += digits[pick(10)];
        }
        if (text.size() > 16 || !is_number(text)) continue;
        expect_parse_as_hosted(text);
    }
}

// Mantissas of up to 19 digits, all that the product path takes, over its exponents and just
// beyond either end; digits leaning to 0 and 9.
TEST(Parse, RandomLongMantissasTimesPowersOfTen) {
    std::mt19937_64 rng(28);
    const char digits[] = "0123456789000999";
    for (long n = scaled(300000); n > 0; --n) {
        std::string text(static_cast<std::size_t>(1 + rng() % 19), '0');
        for (char &ch : text) ch = digits[rng() % 16];
        text += "e" + std::to_string(static_cast<long>(rng() % 106) - 3);
        expect_parse_as_hosted(text);
    }
}

// Exact decimal texts, as digit strings with a point, added and halved exactly.
std::string exact(double v) {
    static char buf[2000];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 1080);
    return std::string(buf, r.ptr);
}

std::string add(std::string a, std::string b) {
    const std::size_t ia = a.find('.'), ib = b.find('.');
    if (ia < ib) a.insert(0, ib - ia, '0');
    if (ib < ia) b.insert(0, ia - ib, '0');
    a.insert(0, "0");
    b.insert(0, "0");
    int carry = 0;
    for (std::size_t i = a.size(); i-- > 0;) {
        if (a[i] == '.') continue;
        const int d = (a[i] - '0') + (b[i] - '0') + carry;
        a[i] = static_cast<char>('0' + d % 10);
        carry = d / 10;
    }
    return a;
}

std::string halve(std::string a) {
    a += '0';
    int rest = 0;
    for (char &ch : a) {
        if (ch == '.') continue;
        const int d = rest * 10 + (ch - '0');
        ch = static_cast<char>('0' + d / 2);
        rest = d % 2;
    }
    return a;
}

std::string trimmed(std::string a) {
    a.erase(a.find_last_not_of('0') + 1);
    if (a.back() == '.') a.pop_back();
    const std::size_t lead = a.find_first_not_of('0');
    a.erase(0, lead < a.find('.') ? lead : a.find('.'));
    return a;
}

// The same number with the point moved to after the first significant digit and an exponent.
std::string scientific(const std::string &fixed) {
    std::string digits;
    long point = static_cast<long>(fixed.find('.'));
    if (point == static_cast<long>(std::string::npos)) point = static_cast<long>(fixed.size());
    for (char ch : fixed)
        if (ch != '.') digits += ch;
    const std::size_t lead = digits.find_first_not_of('0');
    const long exponent = point - static_cast<long>(lead) - 1;
    digits.erase(0, lead);
    return digits.substr(0, 1) + "." + digits.substr(1) + "e" + std::to_string(exponent);
}

// The text less by one in its last digit (a point kept, the digits borrowed through).
std::string decremented(std::string a) {
    for (std::size_t i = a.size(); i-- > 0;) {
        if (a[i] == '.') continue;
        if (a[i] != '0') {
            --a[i];
            break;
        }
        a[i] = '9';
    }
    return a;
}

// Around the midpoint of a and the next double up: the midpoint itself goes to the even one,
// anything below it to a, anything above it to the next; the texts are hundreds of digits long,
// some far beyond the digits parse keeps.
void expect_around_midpoint(double a) {
    const double next = a == DBL_MAX ? kInf : std::nextafter(a, kInf);
    const std::string upper = a == DBL_MAX ? add(exact(0x1p1023), exact(0x1p1023)) : exact(next);
    const std::string mid = trimmed(halve(add(exact(a), upper)));
    const std::string point = mid.find('.') == std::string::npos ? mid + "." : mid;
    const double even = (bits(a) & 1) == 0 ? a : next;
    const struct {
        std::string text;
        double value;
    } cases[] = {
        {mid, even},
        {point + std::string(900, '0'), even},
        {decremented(point) + "9999999999", a},
        {decremented(point) + std::string(900, '9'), a},
        {point + "0000000001", next},
        {point + std::string(900, '0') + "1", next},
    };
    for (const auto &c : cases) {
        for (const std::string &text : {c.text, scientific(c.text)}) {
            const double v = parsed_whole(text);
            ASSERT_EQ(bits(v), bits(c.value)) << std::hexfloat << a << ": " << text;
            expect_parse_as_hosted(text);
        }
    }
}

TEST(Parse, AroundMidpoints) {
    for (double a : {0.0, DBL_TRUE_MIN, 2 * DBL_TRUE_MIN, 3 * DBL_TRUE_MIN, DBL_MIN - DBL_TRUE_MIN,
                     DBL_MIN, 0.1, 1.0, 1.0 - 0x1p-53, 1.5, 0x1p53, 1e22, 1e23, DBL_MAX / 2,
                     std::nextafter(DBL_MAX, 0.0), DBL_MAX})
        expect_around_midpoint(a);
    std::mt19937_64 rng(7);
    for (long n = scaled(200); n > 0; --n) {
        const double a = from_bits(rng() % 0x7FF0000000000000);
        expect_around_midpoint(a);
    }
}

// Long random numbers with exponents anywhere, beyond the range too.
TEST(Parse, RandomLongTexts) {
    std::mt19937_64 rng(99);
    for (long n = scaled(3000); n > 0; --n) {
        std::string text(static_cast<std::size_t>(1 + rng() % 60), '0');
        for (char &ch : text) ch = static_cast<char>('0' + rng() % 10);
        text.insert(static_cast<std::size_t>(rng() % (text.size() + 1)), ".");
        text += "e" + std::to_string(static_cast<long>(rng() % 800) - 400);
        if (is_number(text)) expect_parse_as_hosted(text);
    }
}

// ---- fixed6 ---------------------------------------------------------------------------------

struct Fixed6Case {
    double value;
    const char *text;
};

void PrintTo(const Fixed6Case &c, std::ostream *os) {
    *os << c.text;
}

class Fixed6Table : public ::testing::TestWithParam<Fixed6Case> {};

TEST_P(Fixed6Table, TextAndHosted) {
    EXPECT_EQ(fixed6(GetParam().value), GetParam().text);
    EXPECT_EQ(fixed6(GetParam().value), hosted_fixed6(GetParam().value));
}

INSTANTIATE_TEST_SUITE_P(
    Values, Fixed6Table,
    ::testing::Values(
        Fixed6Case{0.0, "0.000000"}, Fixed6Case{-0.0, "-0.000000"}, Fixed6Case{1.0, "1.000000"},
        Fixed6Case{-2.5, "-2.500000"}, Fixed6Case{0.1, "0.100000"}, Fixed6Case{1.0 / 3, "0.333333"},
        Fixed6Case{123456.789, "123456.789000"},
        // Exact ties at the sixth decimal (odd multiples of 1/128) go to the even digit.
        Fixed6Case{1.0 / 128, "0.007812"}, Fixed6Case{3.0 / 128, "0.023438"},
        Fixed6Case{-1.0 / 128, "-0.007812"}, Fixed6Case{127.0 / 128, "0.992188"},
        Fixed6Case{0x1p46 - 1.0 / 128, "70368744177663.992188"},
        // Near ties and carries through the point.
        Fixed6Case{0.9999995, "1.000000"}, Fixed6Case{999999.9999995, "999999.999999"},
        Fixed6Case{0.0000005, "0.000000"}, Fixed6Case{0.0000015, "0.000002"},
        Fixed6Case{0x1p-20, "0.000001"}, Fixed6Case{0x1p-21, "0.000000"},
        Fixed6Case{-1e-7, "-0.000000"}, Fixed6Case{DBL_TRUE_MIN, "0.000000"},
        Fixed6Case{-DBL_TRUE_MIN, "-0.000000"},
        // Large values: every digit, no exponent.
        Fixed6Case{0x1p53, "9007199254740992.000000"},
        Fixed6Case{1e15 + 0.25, "1000000000000000.250000"},
        Fixed6Case{0x1p64, "18446744073709551616.000000"},
        Fixed6Case{1e22, "10000000000000000000000.000000"},
        Fixed6Case{1e23, "99999999999999991611392.000000"},
        Fixed6Case{DBL_MAX, "17976931348623157081452742373170435679807056752584499659891747680315"
                            "72607800285387605895586327668781715404589535143824642343213268894641"
                            "82768467546703537516986049910576551282076245490090389328944075868508"
                            "45513394230458323690322294816580855933212334827479782620414472316873"
                            "8177180919299881250404026184124858368.000000"},
        Fixed6Case{kInf, "inf"}, Fixed6Case{-kInf, "-inf"},
        Fixed6Case{std::numeric_limits<double>::quiet_NaN(), "nan"},
        Fixed6Case{-std::numeric_limits<double>::quiet_NaN(), "-nan"}));

TEST(Fixed6, TooShortABufferGivesNull) {
    char buf[decimal::kFixed6Max];
    EXPECT_EQ(decimal::fixed6(buf, buf + decimal::kFixed6Max, -DBL_MAX), buf + decimal::kFixed6Max);
    EXPECT_EQ(decimal::fixed6(buf, buf + decimal::kFixed6Max - 1, -DBL_MAX), nullptr);
    EXPECT_EQ(decimal::fixed6(buf, buf + 8, 1.5), buf + 8);
    EXPECT_EQ(decimal::fixed6(buf, buf + 7, 1.5), nullptr);
    EXPECT_EQ(decimal::fixed6(buf, buf, 1.5), nullptr);
}

TEST(Fixed6, EveryPowerOfTwo) {
    for (int e = -1074; e <= 1023; ++e) {
        expect_fixed6_as_hosted(std::ldexp(1.0, e));
        expect_fixed6_as_hosted(-std::ldexp(1.0, e));
    }
}

// Odd multiples of 1/128, the only doubles exactly halfway at the sixth decimal, and their
// neighbours on either side.
TEST(Fixed6, TiesAndTheirNeighbours) {
    auto check = [](std::uint64_t k) {
        const double v = static_cast<double>(k) / 128;
        for (double w : {v, -v, std::nextafter(v, 0.0), std::nextafter(v, kInf)})
            expect_fixed6_as_hosted(w);
    };
    for (std::uint64_t k = 1; k < 20000; k += 2) check(k);
    std::mt19937_64 rng(3);
    for (long n = scaled(100000); n > 0; --n) check((rng() >> (11 + rng() % 50)) | 1);
}

TEST(Fixed6, RandomBitPatterns) {
    std::mt19937_64 rng(1);
    for (long n = scaled(300000); n > 0; --n) expect_fixed6_as_hosted(from_bits(rng()));
}

// Random significands over the magnitudes where the decimals and the 64-bit paths meet.
TEST(Fixed6, RandomValuesAcrossMagnitudes) {
    std::mt19937_64 rng(2);
    for (long n = scaled(600000); n > 0; --n) {
        const double m = static_cast<double>(rng() >> 11) * 0x1p-53;
        const int e = static_cast<int>(rng() % 160) - 80;
        expect_fixed6_as_hosted(std::ldexp(m, e));
    }
}

} // namespace
