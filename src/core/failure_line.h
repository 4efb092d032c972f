// The one line said on standard error where the dialogue could not go on, as command-line tools
// give it: "secondogrado: cannot write the output: No space left on device".
#pragma once

#include <cstddef>

// What could not go on.
enum class Cannot {
    write_output, // standard output cannot be written
    read_key,     // the keyboard the closing key comes from has gone
    read_input,   // the input: a line too long to hold, a read that failed, the console gone
};

// Room for any line, a long reason of the system's included (cut to fit).
constexpr std::size_t kFailureLine = 256;

// Writes the line for `what` into line, with ": " and the reason `why` where there is one (why
// may be null) and a line feed at its end; returns its length.
std::size_t failure_line(Cannot what, const char *why, char (&line)[kFailureLine]);
