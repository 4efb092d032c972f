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

} // namespace posix::signals
