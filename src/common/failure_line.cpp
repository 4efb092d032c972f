/*
 * Remembers the input's first failure and builds the message for whichever failure ends the
 * dialogue. closing_line() chooses the failure and its reason, and failure_line() assembles the
 * text through bounded appends.
 */
#include "common/failure_line.h"

#include "core/console.h"

namespace {

std::size_t append(char *line, std::size_t at, const char *text) {
    // One byte stays for the line feed.
    while (*text && at < kFailureLine - 1) line[at++] = *text++;
    return at;
}

// Only the pointer is kept, so the text given to console::fail_input() must outlive its use in
// closing_line().
const char *first_input_failure = nullptr;

} // namespace

void console::fail_input(const char *why) {
    if (!first_input_failure) first_input_failure = why;
}

const char *input_failure() {
    return first_input_failure;
}

void forget_input_failure() {
    first_input_failure = nullptr;
}

std::size_t closing_line(bool output_failed, const char *why_output, bool key_gone,
                         const char *why_key, char (&line)[kFailureLine]) {
    if (output_failed) return failure_line(Failure::output, why_output, line);
    if (first_input_failure) return failure_line(Failure::input, first_input_failure, line);
    if (key_gone) return failure_line(Failure::key, why_key, line);
    return 0;
}

std::size_t failure_line(Failure what, const char *why, char (&line)[kFailureLine]) {
    std::size_t n = append(line, 0, "secondogrado: ");
    n = append(line, n,
               what == Failure::output ? "cannot write the output"
               : what == Failure::key  ? "cannot read the key"
                                       : "cannot read the input");
    if (why && *why) {
        n = append(line, n, ": ");
        n = append(line, n, why);
    }
    // append() never goes past 255, so this index is free even when the reason was cut, and the
    // length is at most 256. No terminating NUL is written: callers must use the length.
    line[n++] = '\n';
    return n;
}
