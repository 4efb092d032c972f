// The line buffer with a capacity (8 bytes here): lines longer than that come in pieces, and
// every entry takes what it would take from the whole line, and the input ends at the same point;
// so too where lines are held whole, however long.
#include "core/line_input.h"
#include "fake/device.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The cases below are made for pieces of 8 bytes.
constexpr std::size_t kCapacity = 8;

struct Take {
    std::string text;
    bool ended; // the input has ended after this entry
};

// What entries of at most four characters take from the whole lines: a CR just before an LF
// dropped, each entry stopping after an LF.
std::vector<Take> from_whole_lines(const std::string &input) {
    std::vector<std::string> lines;
    std::size_t i = 0;
    while (i < input.size()) {
        const std::size_t lf = input.find('\n', i);
        const std::size_t end = lf == std::string::npos ? input.size() : lf + 1;
        std::string line = input.substr(i, end - i);
        if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0)
            line.erase(line.size() - 2, 1);
        lines.push_back(line);
        i = end;
    }
    std::vector<Take> takes;
    for (std::size_t l = 0; l < lines.size(); ++l)
        for (std::size_t j = 0; j < lines[l].size();) {
            std::size_t n = std::min<std::size_t>(4, lines[l].size() - j);
            const std::size_t lf = lines[l].find('\n', j);
            if (lf != std::string::npos && lf < j + n) n = lf + 1 - j;
            takes.push_back({lines[l].substr(j, n), false});
            j += n;
        }
    if (!takes.empty()) takes.back().ended = true;
    return takes;
}

class LinePieces : public ::testing::TestWithParam<std::string> {};

TEST_P(LinePieces, TakeAsFromWholeLines) {
    const std::string &input = GetParam();
    for (const LineInput::Lines lines : {LineInput::Lines::in_pieces, LineInput::Lines::whole})
        for (const bool terminal : {false, true}) {
            console_fake::load(input, terminal);
            console::open();
            const std::size_t capacity =
                lines == LineInput::Lines::in_pieces ? kCapacity : LineInput::kLongestLine;
            LineInput line(lines, capacity);
            std::vector<Take> got;
            for (;;) {
                char ins[5];
                const std::size_t n = line.take(ins, sizeof ins);
                if (n == 0) break;
                ASSERT_EQ(ins[n], '\0');
                got.push_back({std::string(ins, n), line.ended()});
            }
            const std::vector<Take> want = from_whole_lines(input);
            ASSERT_EQ(got.size(), want.size())
                << (terminal ? "terminal" : "pipe") << ", capacity " << capacity;
            for (std::size_t i = 0; i < got.size(); ++i) {
                EXPECT_EQ(got[i].text, want[i].text) << "entry " << i;
                // A terminal's input is not known to have ended before a read waits.
                if (!terminal) {
                    EXPECT_EQ(got[i].ended, want[i].ended) << "entry " << i;
                }
            }
        }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LinePieces,
    ::testing::Values("1\n-3\n2\n", "1234567\n", "12345678\n", "123456789\n",
                      "1234567890123456789012345\n-3\n2", "0000000000000000000000000000001\n",
                      // A CR LF whose CR ends a piece, or whose LF begins one.
                      "1234567\r\n2\n", "123456\r\n2\r\n", "12345678\r\n", "1234567\r\r\n",
                      "       \r      1\r\n", "\r\r\r\r\r\r\r\r\r\r\n", "1234567\r1234567\r\n",
                      "12345678\r\r\n", "123456789012", "",
                      // Longer than the line's own room.
                      std::string(300, '7') + "\r\n" + std::string(700, '1') + "\n5"));

// Four characters of UTF-8, not four bytes: each sequence is one character, never split between
// two entries, nor between two pieces of a line (8 bytes here); a byte of no character is one.
struct Utf8Case {
    const char *name;
    std::string input;
    std::vector<std::string> takes;
};

void PrintTo(const Utf8Case &c, std::ostream *os) {
    *os << c.name;
}

class Utf8Characters : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Characters, FourAnEntry) {
    const Utf8Case &c = GetParam();
    for (const LineInput::Lines lines : {LineInput::Lines::in_pieces, LineInput::Lines::whole})
        for (const bool terminal : {false, true}) {
            console_fake::load(c.input, terminal);
            console::open();
            LineInput line(
                lines, lines == LineInput::Lines::in_pieces ? kCapacity : LineInput::kLongestLine,
                console::Characters::utf8);
            std::vector<std::string> got;
            char ins[4 * LineInput::kLongestCharacter + 1];
            for (std::size_t n; (n = line.take(ins, sizeof ins, 4)) != 0;) got.emplace_back(ins, n);
            EXPECT_EQ(got, c.takes) << (terminal ? "terminal" : "pipe") << ", "
                                    << (lines == LineInput::Lines::whole ? "whole" : "pieces");
        }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, Utf8Characters,
    ::testing::Values(
        Utf8Case{"EuroAndTwoDigits", "\u20ac12\n", {"\u20ac12\n"}},
        Utf8Case{"EuroAndThreeDigits", "\u20ac123\n", {"\u20ac123", "\n"}},
        Utf8Case{"FourByteCharacters",
                 "\U0001F600\U0001F600\U0001F600\U0001F6001\n",
                 {"\U0001F600\U0001F600\U0001F600\U0001F600", "1\n"}},
        // The piece of 8 bytes would end within the euro sign.
        Utf8Case{"CutBeforeACharacter", "123456\u20ac7\n", {"1234", "56\u20ac7", "\n"}},
        Utf8Case{
            "StrayContinuationBytes", "\x80\x80\x80\x80\x80\n", {"\x80\x80\x80\x80", "\x80\n"}},
        Utf8Case{"LeadWithoutAllItsBytes",
                 "\xe2\x82"
                 "123\n",
                 {"\xe2\x82"
                  "123",
                  "\n"}}),
    [](const auto &test) { return std::string(test.param.name); });

} // namespace

// Lines held whole up to a capacity (8 bytes here, and a line feed after them): a longer line
// ends the input as a failure at its first entry, and nothing after it is read.
struct Held {
    const char *name;
    std::string input;
    std::vector<std::string> takes;
    LineInput::Failure failure;
};

void PrintTo(const Held &h, std::ostream *os) {
    *os << h.name;
}

class WholeLines : public ::testing::TestWithParam<Held> {};

TEST_P(WholeLines, UpToTheCapacity) {
    const Held &h = GetParam();
    console_fake::load(h.input, false);
    console::open();
    LineInput line(LineInput::Lines::whole, kCapacity);
    std::vector<std::string> got;
    char ins[5];
    for (std::size_t n; (n = line.take(ins, sizeof ins)) != 0;) got.emplace_back(ins, n);
    EXPECT_EQ(got, h.takes);
    EXPECT_EQ(line.failure(), h.failure);
    EXPECT_EQ(line.next_byte(), -1);
    EXPECT_TRUE(line.ended());
}

using F = LineInput::Failure;
INSTANTIATE_TEST_SUITE_P(
    Lines, WholeLines,
    ::testing::Values(Held{"AsLongAsItHolds", "12345678\n", {"1234", "5678", "\n"}, F::none},
                      Held{"LastLineWithoutALineFeed", "12345678", {"1234", "5678"}, F::none},
                      Held{"CrLfWithin", "1234567\r\n", {"1234", "567\n"}, F::none},
                      Held{"OneByteLonger", "123456789\n1\n", {}, F::too_long},
                      Held{"LongerLastLine", "123456789", {}, F::too_long},
                      Held{"LongerAfterAShortOne", "1\n123456789\n1\n", {"1\n"}, F::too_long}),
    [](const auto &test) { return std::string(test.param.name); });
