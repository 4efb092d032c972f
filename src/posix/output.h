// Standard output of the POSIX console: the held output it goes through, which the core's console
// owns and the signal handlers write from, and the system calls it is written with.
#pragma once

#include "common/held_output.h"

#include <cstddef>

namespace posix {

// The console's held output, from device::start() on.
extern HeldOutput *output;

// Writes to standard output as the held output asks; where it has no room (a non-blocking
// descriptor), waits for room first.
std::ptrdiff_t write_stdout(const char *p, std::size_t n, int &error);

// The same for a signal handler: writes only where that cannot block (a pipe whose reader has
// stopped reading must not keep the process from its end), at most once.
std::ptrdiff_t write_stdout_if_room(const char *p, std::size_t n, int &error);

} // namespace posix
