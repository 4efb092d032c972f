// The line buffer of standard input, shared by every platform.
//
// The buffer holds the line being taken; it is filled one whole line at a time, as a terminal
// delivers lines, so what one entry leaves of a line is there for the next entry and the next pass.
#pragma once

#include <cstddef>

// Takes at most n - 1 characters of the pending line into ins, stopping after the first line
// feed, and ends them with a NUL. When nothing is pending, the next line of standard input is
// taken first (a carriage return just before its line feed is dropped, so a CR LF line reads as
// an LF line everywhere). Returns the number of characters taken, 0 at end of input.
std::size_t prendi(char *ins, std::size_t n);

// The next byte of standard input after the last line taken into the buffer, or -1 at end of
// input. Where there is no terminal, this is the closing key of a pass.
int prossimo_byte();

// True once standard input has ended: no later entry can take a character.
bool ingresso_finito();
