// The one line a console says on standard error where the dialogue could not go on, as
// command-line tools give it: "secondogrado: cannot write the output: No space left on device".
#pragma once

#include <cstddef>

enum class Failure {
    output, // standard output cannot be written
    key,    // the keyboard the closing key comes from has gone
    input,  // the input cannot go on: a line too long to hold, the console it is typed at gone
};

// Room for any line, a long reason of the system's included (cut to fit).
constexpr std::size_t kFailureLine = 256;

// Writes the line for `what` into line, with ": " and the reason `why` where there is one (why
// may be null) and a line feed at its end; returns its length.
std::size_t failure_line(Failure what, const char *why, char (&line)[kFailureLine]);
