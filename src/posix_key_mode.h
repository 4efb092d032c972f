// The terminal the closing key is read from, and its settings while the key is awaited: no
// canonical mode, no echo, no flow control. They change only for that wait; on every other way
// out the signal handler puts them back (posix_signals.cpp).
#pragma once

namespace posix::key_mode {

// Finds the terminal: standard input where that is one, else the controlling terminal
// (/dev/tty), as pagers do. Returns its descriptor, -1 where there is none.
int open_terminal();

// The terminal's descriptor, -1 where there is none.
int terminal();

// Waits for one key and takes all its bytes; -1 where the terminal has gone.
int read_key();

// Whether the key is awaited, with the key mode in force, now.
bool waiting();

// Whether the terminal went while the key was awaited.
bool gone();

// Where the key mode is in force: puts it back on the way out, and in the handler puts the
// terminal's own settings back (leave) or the key mode again after a stop (resume); the last two
// are async-signal-safe.
void restore();
void leave();
void resume();

} // namespace posix::key_mode
