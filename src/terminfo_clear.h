// The sequence that clears a terminal's screen, from the system's terminfo database.
#pragma once

#include <string>
#include <string_view>

// The clear capability of the terminal type, with padding ($<...>) left out; empty where the
// type is unset, dumb, unknown, or has no such capability. Looked up as every other program
// does (TERMINFO, ~/.terminfo, TERMINFO_DIRS, the system's directories and formats).
std::string clear_sequence(const char *term);

// The capability's text without its padding: the delays in $<...> mean nothing to a terminal
// emulator and would show as text on one that does not know them.
std::string without_padding(std::string_view capability);
