/*
 * Sends output through a caller-supplied Write function, either directly or by way of one fixed
 * block. buffered_ counts the bytes copied into the block and written_ those already taken from
 * it; flush() moves written_ up to buffered_, then resets both. Once failed_ is set the loops
 * stop, and flush() discards what is still held.
 */
#include "common/held_output.h"

#include <cstring>

void HeldOutput::open(Write call, bool held, Hook after_write) {
    write_ = call;
    held_ = held;
    after_write_ = after_write;
    failed_.store(0, std::memory_order_relaxed);
    error_ = 0;
    buffered_.store(0, std::memory_order_relaxed);
    written_.store(0, std::memory_order_relaxed);
}

void HeldOutput::fail(int error) {
    error_ = error;
    failed_.store(1, std::memory_order_relaxed);
}

std::ptrdiff_t HeldOutput::write_once(const char *p, std::size_t n, int &error) {
    return write_ ? write_(p, n, error) : kFailed;
}

bool HeldOutput::write_through(const char *p, std::size_t n) {
    while (n > 0 && !failed()) {
        int error = 0;
        const std::ptrdiff_t w = write_once(p, n, error);
        if (w > 0) {
            p += w;
            n -= static_cast<std::size_t>(w);
        } else if (w != kTryAgain) {
            fail(error);
        }
    }
    return !failed();
}

bool HeldOutput::write(const char *p, std::size_t n) {
    if (!held_) return write_through(p, n);
    // Every write of the block is a whole block, but for the last.
    while (n > 0 && !failed()) {
        const std::size_t used = buffered_.load(std::memory_order_relaxed);
        // With 4000 bytes used and 200 to add, 96 fill the block, flush() empties it, and the
        // other 104 start the next one.
        const std::size_t k = n < kBlock - used ? n : kBlock - used;
        std::memcpy(buffer_ + used, p, k);
        buffered_.store(used + k, std::memory_order_release);
        p += k;
        n -= k;
        if (used + k == kBlock) flush();
    }
    return !failed();
}

bool HeldOutput::flush() {
    if (buffered_.load(std::memory_order_relaxed) == 0) return !failed();
    // Raised before the first write and lowered only after both counts are reset. The signal
    // fences keep the compiler from moving those stores past the flag.
    writing_.store(1, std::memory_order_relaxed);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    for (;;) {
        // Read afresh each round: if 1000 of 4096 bytes were taken, the next call offers the 3096
        // from offset 1000.
        const std::size_t from = written_.load(std::memory_order_relaxed);
        const std::size_t to = buffered_.load(std::memory_order_relaxed);
        if (from == to || failed()) break;
        int error = 0;
        const std::ptrdiff_t w = write_once(buffer_ + from, to - from, error);
        if (w > 0) written_.store(from + static_cast<std::size_t>(w), std::memory_order_relaxed);
        if (after_write_) after_write_();
        if (w > 0 || w == kTryAgain) continue;
        fail(error);
    }
    written_.store(0, std::memory_order_relaxed);
    buffered_.store(0, std::memory_order_relaxed);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    writing_.store(0, std::memory_order_relaxed);
    if (after_write_) after_write_();
    return !failed();
}

void HeldOutput::hold(bool held) {
    // What is held has to leave first, as write_through() bypasses the block and later text would
    // overtake it.
    if (!held) flush();
    held_ = held;
}

bool HeldOutput::before_read(bool would_wait) {
    if (would_wait) flush();
    return !failed();
}

void HeldOutput::write_from_handler(Write once) {
    if (failed()) return;
    const std::size_t from = written_.load(std::memory_order_relaxed);
    const std::size_t to = buffered_.load(std::memory_order_acquire);
    if (from == to) return;
    int error = 0;
    const std::ptrdiff_t w = once(buffer_ + from, to - from, error);
    // Only written_ moves, so a later flush() sends just the rest. An error is not recorded here.
    if (w > 0) written_.store(from + static_cast<std::size_t>(w), std::memory_order_relaxed);
}
