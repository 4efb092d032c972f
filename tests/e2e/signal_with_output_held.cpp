// Writes a known amount through the console with standard output in a file or a pipe, so that
// part of it is held, then raises a terminating signal itself: the test that runs it knows where
// the signal lands, and checks that every byte written before it reaches the output.
//
//   signal_with_output_held BYTES SIGNAL
#include "core/console.h"

#include <csignal>
#include <cstdlib>
#include <string>

int main(int argc, char **argv) {
    if (argc != 3) return 2;
    const std::size_t bytes = std::strtoul(argv[1], nullptr, 10);
    const int sig = std::atoi(argv[2]);
    console::open();
    std::string text;
    // Digits that count up, so a byte lost or written twice shows in the output.
    for (std::size_t i = 0; i < bytes; ++i) text += static_cast<char>('0' + i % 10);
    if (!console::write(text)) return 3;
    std::raise(sig);
    return 4; // the signal's default action ends the process before this
}
