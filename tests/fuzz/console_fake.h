// A console over a byte string, for driving the whole dialogue in one process.
#pragma once

#include <cstddef>
#include <cstdint>

// What esci() throws: the dialogue's end, back to whoever started it.
struct Uscita {
    int status;
};

// The next run reads these bytes. A first byte 'T' (not itself input) makes the console act as
// a terminal: one line per read, and the closing key taken from the bytes themselves, not from
// the line buffer. Otherwise it acts as a pipe with no terminal: reads as large as asked, and the
// key is the next byte after the last line taken.
void console_fake_carica(const std::uint8_t *data, std::size_t size);

// What the last run wrote, and how many times it cleared the screen.
std::size_t console_fake_scritti();
std::size_t console_fake_pulizie();
