// The POSIX console's signals: on every way out by a signal the terminal's settings are put back
// and the output held is written, then the signal's default action is taken, so the shell sees
// the usual status; on a stop the same, and on resume the key mode and the prompt come back.
#pragma once

#include <csignal>

namespace posix::signals {

// Takes the signals: with a terminal, the terminating ones and job control; with none, only the
// terminating ones, to write the output held. A signal ignored by the parent stays ignored.
void handle(bool terminal);

// Takes a signal that came while the held output was being written, as its handler would have.
// The held output's after-write hook.
void take_deferred();

// Where the program edits the line typed at the terminal itself: a descriptor that becomes
// readable once the window has been resized (SIGWINCH) or the program resumed after a stop, so
// that a wait for a key wakes for them; and what came since the last call, which empties it. A
// resume during the wait for the closing key is not counted: the handler shows the menu again.
int wake_descriptor();
struct Wakes {
    bool resized = false;
    bool resumed = false;
};
Wakes take_wakes();

} // namespace posix::signals
