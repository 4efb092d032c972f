// UTF-8 as the whole program reads it: the line buffer, the key, the keys typed ahead and the web
// console's columns all take characters apart here, so a byte is in the same character for each.
#pragma once

#include <cstddef>
#include <cstdint>

namespace utf8 {

// Whether a byte continues a character (10xxxxxx) rather than starting one.
constexpr bool continues(unsigned char b) {
    return (b & 0xc0) == 0x80;
}

// The bytes a lead byte announces, itself included: 2 to 4 for the lead of a well-formed
// sequence, 1 for every other byte (ASCII, a continuation byte, C0, C1, F5 to FF).
constexpr std::size_t announced(unsigned char lead) {
    return lead >= 0xf0 && lead <= 0xf4   ? 4
           : lead >= 0xe0 && lead <= 0xef ? 3
           : lead >= 0xc2 && lead <= 0xdf ? 2
                                          : 1;
}

// The bytes of the character at p, of the n there: the lead and as many of the continuation
// bytes after it as it announces. A byte that belongs to no character (a stray continuation
// byte, a lead without its continuation) is a character of its own, so every byte is in exactly
// one character.
inline std::size_t character_size(const char *p, std::size_t n) {
    if (n == 0) return 0;
    const std::size_t want = announced(static_cast<unsigned char>(p[0]));
    std::size_t k = 1;
    while (k < want && k < n && continues(static_cast<unsigned char>(p[k]))) ++k;
    return k;
}

// Where the character that ends at `end` starts, no earlier than `begin`: the place a character
// erased or a text cut short goes back to.
inline std::size_t character_start(const char *text, std::size_t begin, std::size_t end) {
    std::size_t at = end;
    while (at > begin && end - at < 4) {
        --at;
        if (!continues(static_cast<unsigned char>(text[at]))) break;
    }
    // Only a lead that reaches exactly to `end` starts that character; else the last byte alone.
    if (at + character_size(text + at, end - at) == end) return at;
    return end > begin ? end - 1 : begin;
}

// The code point of the character text[0, n) (as character_size takes it); U+FFFD where it is
// malformed, cut short, longer than its value needs, a surrogate or beyond Unicode.
inline std::uint32_t code_point(const char *text, std::size_t n) {
    const auto byte = [text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    if (n == 0) return 0xfffd;
    if (byte(0) < 0x80) return byte(0);
    if (n != announced(byte(0))) return 0xfffd;
    std::uint32_t cp = byte(0) & (0x7fu >> n);
    for (std::size_t i = 1; i < n; ++i) {
        if (!continues(byte(i))) return 0xfffd;
        cp = (cp << 6) | (byte(i) & 0x3fu);
    }
    const std::uint32_t least = n == 2 ? 0x80 : n == 3 ? 0x800 : 0x10000;
    if (cp < least || (cp >= 0xd800 && cp <= 0xdfff) || cp > 0x10ffff) return 0xfffd;
    return cp;
}

} // namespace utf8
