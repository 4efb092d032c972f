// One key from the bytes a terminal sends: every byte of the key is taken, and nothing after it.
#include "posix/key_bytes.h"

#include <gtest/gtest.h>
#include <string>

namespace {

struct Key {
    const char *name;
    std::string bytes; // the key's bytes, then what was typed after it
    std::size_t length;
    bool utf8 = true; // the terminal's character set is UTF-8, else a single-byte set
};

void PrintTo(const Key &k, std::ostream *os) {
    *os << k.name;
}

// The bytes as they arrive: all at once, as a terminal sends a sequence; -1 once none is left.
std::size_t taken(const std::string &bytes, bool utf8 = true) {
    std::size_t at = 1;
    key_bytes::take_rest(static_cast<unsigned char>(bytes[0]), utf8, [&](int) {
        return at < bytes.size() ? static_cast<unsigned char>(bytes[at++]) : -1;
    });
    return at;
}

class KeyBytes : public ::testing::TestWithParam<Key> {};

TEST_P(KeyBytes, TakesTheWholeKeyAndNoMore) {
    EXPECT_EQ(taken(GetParam().bytes, GetParam().utf8), GetParam().length);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyBytes,
    ::testing::Values(Key{"Space", " 1", 1}, Key{"Letter", "qx", 1}, Key{"Enter", "\r\n", 1},
                      Key{"EscapeAlone", "\x1b", 1}, Key{"Arrow", "\x1b[Ax", 3},
                      Key{"CtrlArrow", "\x1b[1;5Ax", 6}, Key{"FunctionKeyF5", "\x1b[15~x", 5},
                      Key{"LinuxConsoleF1", "\x1b[[Ax", 4}, Key{"SS3F1", "\x1bOPx", 3},
                      Key{"AltLetter", "\x1bqx", 2}, Key{"AltArrowAsEscapeTwice", "\x1b\x1b[Ax", 4},
                      Key{"TwoByteCharacter", "\xc3\xa8x", 2},
                      Key{"ThreeByteCharacter", "\xe2\x82\xacx", 3},
                      // In ISO-8859-1 è is one byte, and a key at once: nothing more is awaited.
                      Key{"LatinOneLetterIsOneByte", "\xe8x", 1, false},
                      Key{"FourByteCharacter", "\xf0\x9f\x98\x80x", 4},
                      Key{"SequenceCutShort", "\x1b[1;", 4}));

// The marks of a bracketed paste are no key: the key is what follows them.
TEST(KeyBytes, PasteMarksAreNoKey) {
    for (const std::string &bytes : {std::string("\x1b[200~"), std::string("\x1b[201~")}) {
        std::size_t at = 1;
        EXPECT_FALSE(key_bytes::take_key(0x1b, true, [&](int) {
            return at < bytes.size() ? static_cast<unsigned char>(bytes[at++]) : -1;
        })) << bytes.substr(1);
        EXPECT_EQ(at, bytes.size());
    }
    const std::string f5 = "\x1b[15~";
    std::size_t at = 1;
    EXPECT_TRUE(key_bytes::take_key(0x1b, true, [&](int) {
        return at < f5.size() ? static_cast<unsigned char>(f5[at++]) : -1;
    }));
}

TEST(KeyBytes, EscapeAloneWaitsOnlyBriefly) {
    // Nothing follows: one short wait for a continuation, then Escape is the whole key.
    int waits = 0, longest = 0;
    key_bytes::take_rest(0x1b, true, [&](int ms) {
        ++waits;
        longest = std::max(longest, ms);
        return -1;
    });
    EXPECT_EQ(waits, 1);
    EXPECT_EQ(longest, key_bytes::kAfterEscape);
}

} // namespace
