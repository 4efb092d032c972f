// A program run with no terminal at all: a new session (so no controlling terminal is
// inherited), standard input from a pipe that is closed after the given bytes, standard output
// and standard error into pipes.
//
//   e2e::Run r = e2e::run_detached({"/path/to/program"}, "1\n-3\n2\n");
//   EXPECT_EQ(r.exit, e2e::Exit::code(0));
//   EXPECT_EQ(r.output, "...");
#pragma once

#include "screen.h"

#include <string>
#include <string_view>
#include <vector>

namespace e2e {

struct Run {
    std::string output; // standard output, byte for byte
    std::string errors; // standard error
    Exit exit;          // kind running: killed at the deadline
};

Run run_detached(const std::vector<std::string> &argv, std::string_view input, const Env &env = {},
                 std::chrono::milliseconds deadline = kDeadline);

} // namespace e2e
