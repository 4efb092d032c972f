// The console operations the dialogue needs. Each platform has one file that implements them;
// the dialogue, the entry and the arithmetic never touch the platform directly.
#pragma once

#include <cstddef>
#include <string_view>

// Looks at what standard input and output are attached to, once, before the first pass.
void console_apri();

// Writes UTF-8 text to standard output in the console's character set and makes it visible at
// once. If the output cannot be written, the program ends (exit status 1).
void scrivi(std::string_view testo);

// Blanks the visible screen and puts the cursor at its top-left; does nothing where standard
// output is no screen that can be cleared.
void pulisci();

// Reads raw bytes of standard input into buf; returns how many, 0 at end of input or on error.
// On a terminal this delivers at most one line, as the terminal hands lines over.
std::size_t leggi_ingresso(char *buf, std::size_t n);

// Waits for one key without echo and without Enter. Returns ' ' for Space, another value for any
// other key, and -1 at end of input.
int leggi_tasto();

// Ends the process with the given status; the terminal is in its own state at every exit.
[[noreturn]] void esci(int status);
