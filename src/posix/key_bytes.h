// The bytes of one key as a terminal sends it. A key that sends several bytes is one key, so
// all of them are taken and none is left for the shell after the program.
#pragma once

namespace key_bytes {

// How long the rest of a key may take to arrive, in milliseconds. A terminal sends a whole
// sequence at once, so a short wait after Escape tells Escape alone from the start of a sequence.
constexpr int kAfterEscape = 50;
constexpr int kWithinSequence = 200;

// Takes the rest of the key whose first byte is `first`. next(ms) returns the next byte if one
// arrives within ms milliseconds, else -1. Recognised: CSI with parameters and intermediates up
// to its final byte (also the Linux console's ESC [ [ A), SS3 (ESC O x), Alt with a key (Escape,
// then the key's own bytes, so Alt with an arrow may be Escape twice), and UTF-8 characters.
template <class Next> void take_rest(int first, Next &&next) {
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
            take_rest(ch, next);
            return;
        }
    }
    if (ch >= 0xc0) {
        const int continuation = ch >= 0xf0 ? 3 : ch >= 0xe0 ? 2 : 1;
        for (int i = 0; i < continuation; ++i) next(kWithinSequence);
    }
}

} // namespace key_bytes
