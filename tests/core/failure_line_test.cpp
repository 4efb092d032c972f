// The one line said on standard error where the dialogue cannot go on.
#include "core/failure_line.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string line_for(Cannot what, const char *why) {
    char line[kFailureLine];
    return std::string(line, failure_line(what, why, line));
}

TEST(FailureLine, Texts) {
    EXPECT_EQ(line_for(Cannot::write_output, "No space left on device"),
              "secondogrado: cannot write the output: No space left on device\n");
    EXPECT_EQ(line_for(Cannot::write_output, nullptr), "secondogrado: cannot write the output\n");
    EXPECT_EQ(line_for(Cannot::write_output, ""), "secondogrado: cannot write the output\n");
    EXPECT_EQ(line_for(Cannot::read_key, "the terminal has gone"),
              "secondogrado: cannot read the key: the terminal has gone\n");
}

// A reason too long for the line is cut, and the line still ends with its line feed.
TEST(FailureLine, LongReasonIsCut) {
    const std::string why(1000, 'x');
    const std::string line = line_for(Cannot::write_output, why.c_str());
    EXPECT_EQ(line.size(), kFailureLine);
    EXPECT_EQ(line.rfind("secondogrado: cannot write the output: xxx", 0), 0u);
    EXPECT_EQ(line.back(), '\n');
}

} // namespace
