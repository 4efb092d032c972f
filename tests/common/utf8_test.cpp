// UTF-8 taken apart into characters, as the line buffer, the key, the keys typed ahead and the
// web console all take it: every byte in exactly one character, malformed bytes one each.
#include "common/utf8.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The sizes of the characters of a text, in order, as character_size takes them one after
// another.
std::vector<std::size_t> sizes(const std::string &text) {
    std::vector<std::size_t> got;
    for (std::size_t at = 0; at < text.size();) {
        got.push_back(utf8::character_size(text.data() + at, text.size() - at));
        at += got.back();
    }
    return got;
}

// The same characters taken from the end, as erase takes them.
std::vector<std::size_t> sizes_backwards(const std::string &text) {
    std::vector<std::size_t> got;
    for (std::size_t end = text.size(); end > 0;) {
        const std::size_t start = utf8::character_start(text.data(), 0, end);
        got.insert(got.begin(), end - start);
        end = start;
    }
    return got;
}

TEST(Utf8, CharactersForwardsAndBackwards) {
    const struct {
        const char *name;
        std::string text;
        std::vector<std::size_t> sizes;
    } cases[] = {
        {"ascii", "a:1", {1, 1, 1}},
        {"degree and superscript two", "2\xc2\xb0\xc2\xb2", {1, 2, 2}},
        {"euro and an emoji", "\xe2\x82\xac\xf0\x9f\x98\x80", {3, 4}},
        {"stray continuation bytes",
         "\x80\xbf"
         "1",
         {1, 1, 1}},
        {"lead without its continuation",
         "\xc3"
         "1",
         {1, 1}},
        // What there is of a character cut short at the end is one character.
        {"lead cut short at the end", "1\xe2\x82", {1, 2}},
        {"bytes no character starts with", "\xc0\xaf\xf5\x80\xff", {1, 1, 1, 1, 1}},
        {"Latin-1 e grave",
         "\xe8"
         "1",
         {1, 1}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(sizes(c.text), c.sizes) << c.name;
        EXPECT_EQ(sizes_backwards(c.text), c.sizes) << c.name;
    }
}

TEST(Utf8, CharacterStartNeverBeforeTheLineStart) {
    const std::string text = "\xc2\xb0";
    // From byte 1 on, the continuation byte is all there is of the character.
    EXPECT_EQ(utf8::character_start(text.data(), 1, 2), 1u);
    EXPECT_EQ(utf8::character_start(text.data(), 0, 2), 0u);
}

TEST(Utf8, CodePoints) {
    const struct {
        std::string text;
        std::uint32_t cp;
    } cases[] = {
        {"1", 0x31},
        {"\xc3\xa8", 0xe8},
        {"\xe2\x82\xac", 0x20ac},
        {"\xf0\x9f\x98\x80", 0x1f600},
        {"\xc0\xaf", 0xfffd},         // an overlong '/'
        {"\xe0\x80\xaf", 0xfffd},     // the same in three bytes
        {"\xed\xa0\x80", 0xfffd},     // a surrogate
        {"\xf4\x90\x80\x80", 0xfffd}, // beyond Unicode
        {"\xe2\x82", 0xfffd},         // cut short
    };
    for (const auto &c : cases) EXPECT_EQ(utf8::code_point(c.text.data(), c.text.size()), c.cp);
}

} // namespace
