// Standard output as every console writes it.
//
// To a screen each text goes out as it comes. To anything else (a file, a pipe, a device that is
// no screen) the output is held and written a block of kBlock bytes at a time, one system call
// per block: when the block is full, and on flush(), which a console calls before it waits for a
// line or a key and at the end. So a program reading the output through a pipe sees every
// prompt before it has to answer, and a long run costs one system call per block, not per text.
//
// The first failure sticks: nothing more is written, write() and flush() are false from then on,
// and before_read() keeps the console from reading input, as no prompt could show what is asked.
//
// The system call is the console's own (a Write function), and so is any safety a signal
// handler needs. Where a handler may write what is held (POSIX), it reads only counts that are
// whole: the count of bytes held is published only once they are in place, writing() says that
// a flush is under way (the handler cannot know how much of the block that write has taken), and
// the console's after-write hook runs each time a write of the flush returns, so a signal the
// handler left for later is taken there.
#pragma once

#include <atomic>
#include <cstddef>

class HeldOutput {
  public:
    static constexpr std::size_t kBlock = 4096;

    // What one call of a Write function gives back, besides the bytes taken (> 0).
    static constexpr std::ptrdiff_t kTryAgain = -1; // none taken; the output may take them now
    static constexpr std::ptrdiff_t kFailed = -2;   // the output is gone

    // One system call's worth of writing [p, p + n), n > 0: the number of bytes the output took,
    // kTryAgain where the call was interrupted or the output had no room (and the function has
    // waited for room), or kFailed with the system's reason in `error` (left 0 where there is
    // none).
    using Write = std::ptrdiff_t (*)(const char *p, std::size_t n, int &error);
    using Hook = void (*)();

    // Output goes through `call`, held in blocks where `held`, else written as it comes.
    // `after_write`, where given, runs after each call of `call` that flush() makes, and once at
    // the flush's end. Starts afresh: nothing held, nothing failed. Until open(), writes fail.
    void open(Write call, bool held, Hook after_write = nullptr);

    // Writes n bytes, or holds them; false once the output has failed.
    bool write(const char *p, std::size_t n);

    // Writes what is held; false once the output has failed.
    bool flush();

    // Holds the output from now on (held) or, after writing what is held, writes it as it comes
    // again (not held): a screen that must not show what comes before the right moment.
    void hold(bool held);

    // Before a read of input: makes the output visible where the read would have to wait, and
    // says whether the read may be made at all, which it may not once the output has failed.
    bool before_read(bool would_wait);

    bool failed() const { return failed_.load(std::memory_order_relaxed) != 0; }
    int error() const { return error_; }
    bool holding() const { return buffered_.load(std::memory_order_relaxed) > 0; }

    // Whether a flush is writing the block now.
    bool writing() const { return writing_.load(std::memory_order_relaxed) != 0; }

    // For a signal handler, where no flush is under way: one call of `once`, which must not
    // block, on what is held. Only async-signal-safe operations.
    void write_from_handler(Write once);

    // Whether the counts and flags a signal handler reads are lock-free atomics on this machine,
    // which makes them safe to share with it. Where the compiler cannot tell (armv5, whose
    // atomics are the kernel's helpers), the answer comes at run time.
    bool lock_free() const {
        return failed_.is_lock_free() && buffered_.is_lock_free() && written_.is_lock_free() &&
               writing_.is_lock_free();
    }

  private:
    std::ptrdiff_t write_once(const char *p, std::size_t n, int &error);
    bool write_through(const char *p, std::size_t n);
    void fail(int error);

    Write write_ = nullptr;
    Hook after_write_ = nullptr;
    bool held_ = false;
    // Flags and counts a signal handler reads: atomics, not `volatile sig_atomic_t`, as the
    // count of bytes held is published only once they are in place, and as the class is
    // platform-free (not every platform has signals). Loaded and stored only, never changed in
    // place; safe with a handler where lock_free().
    std::atomic<int> failed_{0};
    int error_ = 0;
    // Bytes [written_, buffered_) of the block are held, not yet written.
    char buffer_[kBlock] = {};
    std::atomic<std::size_t> buffered_{0};
    std::atomic<std::size_t> written_{0};
    std::atomic<int> writing_{0};
};
