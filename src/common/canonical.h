// The editing a line gets from a console's own line input (a terminal's canonical mode, the
// Windows and DOS consoles' cooked input), for text that came without it or with an end-of-file
// character inside it: keys typed at a terminal while its line editing was off (the closing key
// awaited, the next pass on its way to its prompt), and the lines of the Windows and DOS
// consoles, which keep a Ctrl-Z where it was typed. So the entry takes what the user meant, and
// the same key does the same on every console.
#pragma once

#include "common/utf8.h"

#include <cstddef>

namespace canonical {

// The characters that edit a line, as the console's settings name them; 0 is none.
struct Editing {
    unsigned char erase = 0;  // the character before it goes
    unsigned char kill = 0;   // the line so far goes
    unsigned char werase = 0; // the word before it goes, and the blanks after that word
    unsigned char eof = 0;    // at the start of a line, the end of the input
    bool utf8 = false;        // erase takes a whole UTF-8 character
};

// What is left to edit in a line of the Windows or DOS console, which has edited it itself: only
// its Ctrl-Z, which it keeps where it was typed.
inline Editing ctrl_z_only(bool utf8) {
    Editing e;
    e.eof = 0x1a;
    e.utf8 = utf8;
    return e;
}

struct Edited {
    std::size_t size; // of the text kept, at the start of the buffer
    bool ended;       // an end of input came after that text; what followed it is dropped
};

// Edits text[0, n) in place, as canonical line input edits it. An end-of-file character within
// a line hands over what is typed so far without a line feed, as Enter would but for the line
// feed: it goes, and what follows starts afresh, which neither erase nor kill reaches back over
// and where another one is the end.
inline Edited edit(char *text, std::size_t n, const Editing &e) {
    std::size_t kept = 0, line_start = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char ch = static_cast<unsigned char>(text[i]);
        if (ch != 0 && ch == e.erase) {
            if (kept == line_start) continue;
            kept = e.utf8 ? utf8::character_start(text, line_start, kept) : kept - 1;
        } else if (ch != 0 && ch == e.kill) {
            kept = line_start;
        } else if (ch != 0 && ch == e.werase) {
            while (kept > line_start && (text[kept - 1] == ' ' || text[kept - 1] == '\t')) --kept;
            while (kept > line_start && text[kept - 1] != ' ' && text[kept - 1] != '\t') --kept;
        } else if (ch != 0 && ch == e.eof) {
            if (kept == line_start) return {kept, true};
            line_start = kept;
        } else {
            text[kept++] = static_cast<char>(ch);
            if (ch == '\n') line_start = kept;
        }
    }
    return {kept, false};
}

// How a terminal echoes one character typed: control characters other than tab and line feed
// as ^ and a letter. Writes one or two bytes to out and returns how many.
inline std::size_t echo(char ch, char *out) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7f) {
        out[0] = '^';
        out[1] = static_cast<char>(c ^ 0x40);
        return 2;
    }
    out[0] = ch;
    return 1;
}

} // namespace canonical
