// The terminal the closing key is read from, and its settings while the key is awaited: no
// canonical mode, no echo, no flow control. They change only for that wait and, where the lines
// are typed at the same terminal, from it (and from the start) to the next read of a line, so
// that what is typed meanwhile has no echo the clear would wipe; on every other way out the
// signal handler puts them back (signals.cpp).
#pragma once

#include "common/canonical.h"

#include <cstddef>

namespace posix::key_mode {

// Finds the terminal: standard input where that is one, else the controlling terminal
// (/dev/tty), as pagers do. Returns its descriptor, -1 where there is none.
int open_terminal();

// The terminal's descriptor, -1 where there is none.
int terminal();

// Puts the key mode in force, where it is not yet.
void enter();

// Waits for one key and takes all its bytes, a UTF-8 character's where `utf8`; -1 where the
// terminal has gone. Where `stay`, the key mode stays in force after the key, until restore().
// `waiting`, where given, runs once the wait counts as begun for the signal handlers, just before
// it blocks.
int read_key(bool stay, bool utf8, void (*waiting)() = nullptr);

// With the key mode in force: takes the bytes typed that are there now, without waiting, into
// buf; returns how many.
std::size_t take_typed(char *buf, std::size_t n);

// The terminal's own line editing characters, which the key mode turns off.
canonical::Editing editing();

// Whether the key mode is in force now.
bool in_force();

// Whether read_key is waiting for the key now (async-signal-safe).
bool awaiting_key();

// Whether the terminal went while the key was awaited.
bool gone();

// Where the key mode is in force: puts it back on the way out, and in the handler puts the
// terminal's own settings back (leave) or the key mode again after a stop (resume); the last two
// are async-signal-safe.
void restore();
void leave();
void resume();

} // namespace posix::key_mode
