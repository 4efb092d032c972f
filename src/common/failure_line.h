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

// The input's first failure (console::fail_input, defined here for every console), kept for
// close(); null while the input has not failed.
const char *input_failure();

// Forgets it, for a new run (the tests' console).
void forget_input_failure();

// What close() says: the failure that stopped the dialogue, the output's before the input's
// before the keyboard's, with its reason (why_output where the output failed, why_key where the
// keyboard has gone; either may be null). Writes its line into `line` and returns the length; 0
// where nothing failed.
std::size_t closing_line(bool output_failed, const char *why_output, bool key_gone,
                         const char *why_key, char (&line)[kFailureLine]);
