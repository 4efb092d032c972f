/*
 * Builds the error line in the caller's fixed buffer, each append starting at the offset the last
 * one returned.
 */
#include "core/failure_line.h"

namespace {

std::size_t append(char *line, std::size_t at, const char *text) {
    // One byte stays for the line feed.
    while (*text && at < kFailureLine - 1) line[at++] = *text++;
    return at;
}

} // namespace

std::size_t failure_line(Cannot what, const char *why, char (&line)[kFailureLine]) {
    std::size_t n = append(line, 0, "secondogrado: ");
    n = append(line, n,
               what == Cannot::write_output ? "cannot write the output"
               : what == Cannot::read_key   ? "cannot read the key"
                                            : "cannot read the input");
    // An empty reason is treated like null, so no colon is left dangling.
    if (why && *why) {
        n = append(line, n, ": ");
        n = append(line, n, why);
    }
    // Always fits: append stops at 255 at most, making the length 256; no NUL follows.
    line[n++] = '\n';
    return n;
}
