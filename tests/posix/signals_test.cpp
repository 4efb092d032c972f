// A terminating signal that comes while the held output is being written: the handler leaves it
// for the writer, which takes it as soon as its write returns, and the rest of what is held is
// written once before the process ends by that signal. The write raises the signal itself, so
// it always comes during the write.
#include "core/console.h"
#include "posix/output.h"
#include "posix/signals.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

std::string digits(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += static_cast<char>('0' + i % 10);
    return s;
}

// Takes part of what it is given, and the signal comes before the call returns: its handler
// cannot know yet how much the call took.
std::ptrdiff_t write_with_a_signal(const char *p, std::size_t n, int &) {
    static bool raised = false;
    const ssize_t w = ::write(STDOUT_FILENO, p, n < 1000 ? n : 1000);
    if (!raised) {
        raised = true;
        std::raise(SIGTERM);
    }
    return w;
}

TEST(PosixSignals, SignalDuringAWriteTakenWhenItReturns) {
    char path[] = "/tmp/secondogrado-signal-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const std::string text = digits(3000);
    EXPECT_EXIT(
        {
            dup2(fd, STDOUT_FILENO);
            console::open(); // standard output is a file: held, its signals handled
            posix::output->open(write_with_a_signal, true, posix::signals::take_deferred);
            posix::output->write(text.data(), text.size());
            posix::output->flush();
            std::_Exit(0);
        },
        ::testing::KilledBySignal(SIGTERM), "");
    std::ifstream in(path, std::ios::binary);
    const std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    close(fd);
    unlink(path);
    EXPECT_EQ(got, text);
}

} // namespace
