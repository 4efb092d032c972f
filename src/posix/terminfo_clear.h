// The sequence that clears a terminal's screen, from the system's terminfo database.
#pragma once

#include <cstddef>
#include <string_view>

// Room for a clear sequence (a few bytes on every terminal); a longer capability counts as none.
constexpr std::size_t kClearMax = 64;

// Writes into out the clear capability of the terminal type, with padding ($<...>) left out,
// and returns its length; 0 where the type is unset, dumb, unknown, or has no such capability.
// Looked up as every other program does (TERMINFO, ~/.terminfo, TERMINFO_DIRS, the system's
// directories and formats).
std::size_t clear_sequence(const char *term, char (&out)[kClearMax]);

// Writes the capability's text without its padding into out, which has room for the whole
// capability, and returns its length: the delays in $<...> mean nothing to a terminal emulator
// and would show as text on one that does not know them.
std::size_t without_padding(std::string_view capability, char *out);
