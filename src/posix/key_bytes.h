// The bytes of one key as a terminal sends it. A key that sends several bytes is one key, so
// all of them are taken and none is left for the shell after the program.
#pragma once

#include "common/utf8.h"

#include <cstddef>
#include <string_view>

namespace key_bytes {

// How long the rest of a key may take to arrive, in milliseconds. A terminal sends a whole
// sequence at once, so a short wait after Escape tells Escape alone from the start of a sequence.
constexpr int kAfterEscape = 50;
constexpr int kWithinSequence = 200;

// Takes the rest of the key whose first byte is `first`. next(ms) returns the next byte if one
// arrives within ms milliseconds, else -1. Recognised: CSI with parameters and intermediates up
// to its final byte (also the Linux console's ESC [ [ A), SS3 (ESC O x), Alt with a key (Escape,
// then the key's own bytes, so Alt with an arrow may be Escape twice), and, where the terminal's
// character set is UTF-8, its characters; in a single-byte set every byte is a key of its own.
template <class Next> void take_rest(int first, bool utf8, Next &&next) {
    int ch = first;
    if (ch == 0x1b) {
        ch = next(kAfterEscape);
        if (ch == '[') {
            ch = next(kWithinSequence);
            if (ch == '[') ch = next(kWithinSequence);
            while (ch >= 0 && !(ch >= 0x40 && ch <= 0x7e)) ch = next(kWithinSequence);
            return;
        }
        if (ch == 'O') {
            next(kWithinSequence);
            return;
        }
        if (ch == 0x1b) {
            take_rest(ch, utf8, next);
            return;
        }
    }
    if (!utf8 || ch < 0) return;
    // The continuation bytes the lead announces, as far as they come: a byte that continues
    // nothing ends the key.
    const std::size_t announced = utf8::announced(static_cast<unsigned char>(ch));
    for (std::size_t i = 1; i < announced; ++i) {
        const int more = next(kWithinSequence);
        if (more < 0 || !utf8::continues(static_cast<unsigned char>(more))) return;
    }
}

// Takes one key as take_rest does, and says whether it was a key at all: a terminal in bracketed
// paste mode marks the start and the end of a paste with ESC [ 200 ~ and ESC [ 201 ~, which no
// one pressed.
template <class Next> bool take_key(int first, bool utf8, Next &&next) {
    char bytes[7];
    std::size_t n = 0;
    bytes[n++] = static_cast<char>(first);
    take_rest(first, utf8, [&](int ms) {
        const int b = next(ms);
        if (b >= 0 && n < sizeof bytes) bytes[n++] = static_cast<char>(b);
        return b;
    });
    const std::string_view key(bytes, n);
    return key != "\x1b[200~" && key != "\x1b[201~";
}

} // namespace key_bytes
