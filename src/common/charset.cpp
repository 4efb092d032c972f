/*
 * Picks a character set from a locale's codeset name and rewrites UTF-8 text for it in one pass
 * over the bytes. A name that matches neither list gives UTF-8, for which the text is copied
 * unchanged.
 */
#include "common/charset.h"

Charset charset_named(std::string_view codeset) {
    // Upper case without the - and _ that spellings differ in.
    char name[16];
    std::size_t n = 0;
    for (char ch : codeset) {
        if (ch == '-' || ch == '_') continue;
        // No listed name is longer than 16 characters, so a seventeenth kept one already rules out
        // a match.
        if (n == sizeof name) return Charset::utf8;
        name[n++] = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch);
    }
    const std::string_view s(name, n);
    for (std::string_view latin1 : {"ISO88591", "ISO885915", "LATIN1", "LATIN9"})
        if (s == latin1) return Charset::latin1;
    for (std::string_view cp437 : {"CP437", "IBM437", "437", "CP850", "IBM850", "850"})
        if (s == cp437) return Charset::cp437;
    return Charset::utf8;
}

std::size_t transcode(Charset set, std::string_view text, char *out) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A lone 0xC2 at the very end sees a NUL here and is copied as it is.
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (set != Charset::utf8 && text[i] == '\xc2' && (next == '\xb0' || next == '\xb2')) {
            // The same code points in Latin-1; 0xF8 and 0xFD in code page 437.
            out[n++] = set == Charset::latin1 ? next : next == '\xb0' ? '\xf8' : '\xfd';
            // Skips the pair's second byte.
            ++i;
            continue;
        }
        out[n++] = text[i];
    }
    return n;
}
