// The row of the terminal the cursor is on, kept so that a prompt can be written again after a
// stop: the terminal discards a half-typed line on Ctrl-Z, and the shell writes its own lines.
#pragma once

#include <cstddef>
#include <string_view>

namespace posix::row {

// Whether the row is written again on resume: only where the dialogue is typed at the terminal
// (standard input and output both the terminal).
void rewrite_on_resume(bool typed_at_terminal);
bool rewrites_on_resume();

// Follows text written or echoed on the terminal: what came since its last line end.
void follow(const char *p, std::size_t n);

// What is on the cursor's row before it, as written (the last 255 bytes of a longer row).
std::string_view current();

// The screen was cleared: the cursor is at the start of an empty row.
void clear();

// On resume, in the signal handler: the row again from its start, where it is kept. Only
// async-signal-safe calls.
void write_again();

// What to show again should the wait for the key be stopped (the menu), already in the
// terminal's character set; and, in the signal handler on resume during that wait, shows it.
void keep_for_the_key(const char *p, std::size_t n);
void write_again_for_the_key();

} // namespace posix::row
