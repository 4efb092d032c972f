// The held output over a fake system call: what it writes, in which calls, and how a failure
// ends it.
#include "common/held_output.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

// One scripted answer of the fake write: take at most `take` bytes (0: all), or try again, or
// fail with `error`.
struct Answer {
    std::ptrdiff_t result;
    int error = 0;
};
constexpr Answer all{0};
constexpr Answer again{HeldOutput::kTryAgain};
Answer take(std::ptrdiff_t n) {
    return Answer{n};
}
Answer fail(int error) {
    return Answer{HeldOutput::kFailed, error};
}

// The fake system call: answers as scripted (then takes everything), and keeps what it took
// and the size of each call.
std::deque<Answer> script;
std::string taken;
std::vector<std::size_t> calls;

std::ptrdiff_t fake_write(const char *p, std::size_t n, int &error) {
    calls.push_back(n);
    Answer a = all;
    if (!script.empty()) {
        a = script.front();
        script.pop_front();
    }
    if (a.result == HeldOutput::kFailed) error = a.error;
    if (a.result < 0) return a.result;
    const std::size_t k = a.result == 0 || static_cast<std::size_t>(a.result) > n
                              ? n
                              : static_cast<std::size_t>(a.result);
    taken.append(p, k);
    return static_cast<std::ptrdiff_t>(k);
}

struct Case {
    const char *name;
    bool held;
    std::vector<std::size_t> texts; // the sizes of the texts written, then one flush
    std::vector<Answer> answers;
    std::vector<std::size_t> calls; // the sizes the fake write is called with
    std::size_t taken;              // how many bytes it takes, in order
    int error;                      // the failure's reason; -1 where nothing fails
};

std::ostream &operator<<(std::ostream &os, const Case &c) {
    return os << c.name;
}

// Text whose every byte tells where it is, so a byte lost, doubled or moved shows.
std::string text_of(std::size_t size, std::size_t from) {
    std::string s;
    for (std::size_t i = 0; i < size; ++i) s += static_cast<char>('a' + (from + i) % 23);
    return s;
}

class HeldOutputCases : public ::testing::TestWithParam<Case> {
  protected:
    void SetUp() override {
        script.clear();
        taken.clear();
        calls.clear();
    }
};

TEST_P(HeldOutputCases, WritesAndFails) {
    const Case &c = GetParam();
    script.assign(c.answers.begin(), c.answers.end());
    static HeldOutput out;
    out.open(fake_write, c.held);
    std::string all_text;
    bool ok = true;
    for (std::size_t size : c.texts) {
        const std::string t = text_of(size, all_text.size());
        all_text += t;
        ok = out.write(t.data(), t.size()) && ok;
    }
    ok = out.flush() && ok;
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(taken, all_text.substr(0, c.taken));
    EXPECT_EQ(ok, c.error < 0);
    EXPECT_EQ(out.failed(), c.error >= 0);
    if (c.error >= 0) {
        EXPECT_EQ(out.error(), c.error);
        // The failure sticks: nothing more is written, and no read may follow.
        const std::size_t before = calls.size();
        EXPECT_FALSE(out.write("more", 4));
        EXPECT_FALSE(out.flush());
        EXPECT_FALSE(out.before_read(true));
        EXPECT_FALSE(out.before_read(false));
        EXPECT_EQ(calls.size(), before);
    }
}

constexpr std::size_t kB = HeldOutput::kBlock;

INSTANTIATE_TEST_SUITE_P(
    Table, HeldOutputCases,
    ::testing::Values(
        // Held output goes out in whole blocks, the last one at the flush.
        Case{"HeldInBlocks",
             true,
             {1000, 1000, 1000, 1000, 1000, 5000},
             {},
             {kB, kB, 1808},
             10000,
             -1},
        Case{"HeldTextLongerThanABlock", true, {3 * kB + 5}, {}, {kB, kB, kB, 5}, 3 * kB + 5, -1},
        Case{"HeldNothingWritesNothing", true, {0, 0}, {}, {}, 0, -1},
        // A partial write is followed by the rest, from where it stopped.
        Case{"HeldPartialWrites",
             true,
             {kB + 10},
             {take(1000), take(1), all, take(3)},
             {kB, kB - 1000, kB - 1001, 10, 7},
             kB + 10,
             -1},
        // Interrupted, or no room yet: the same bytes are tried again.
        Case{"HeldTryAgain", true, {100}, {again, again, take(40)}, {100, 100, 100, 60}, 100, -1},
        // A failure in the middle of a block: what was taken stays, nothing more is tried.
        Case{"HeldFailureSticks", true, {kB, kB}, {take(100), fail(28)}, {kB, kB - 100}, 100, 28},
        Case{"HeldFailureWithoutReason", true, {10}, {fail(0)}, {10}, 0, 0},
        // On a screen each text goes out as it comes, in as many calls as it takes.
        Case{"DirectTextByText", false, {5, 7000, 3}, {}, {5, 7000, 3}, 7008, -1},
        Case{"DirectPartialAndTryAgain",
             false,
             {10, 4},
             {take(3), again, take(5)},
             {10, 7, 7, 2, 4},
             14,
             -1},
        Case{"DirectFailureSticks", false, {10, 4, 6}, {take(4), fail(5)}, {10, 6}, 4, 5}),
    [](const ::testing::TestParamInfo<Case> &p) { return std::string(p.param.name); });

class HeldOutputTest : public HeldOutputCases {};

// Before a read that waits, what is held is written; before one that does not, it stays held.
TEST_F(HeldOutputTest, WrittenBeforeAWaitOnly) {
    static HeldOutput out;
    out.open(fake_write, true);
    ASSERT_TRUE(out.write("a:", 2));
    EXPECT_TRUE(out.before_read(false));
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(out.holding());
    EXPECT_TRUE(out.before_read(true));
    EXPECT_EQ(taken, "a:");
    EXPECT_FALSE(out.holding());
}

// A failure found by the flush before a wait forbids the read.
TEST_F(HeldOutputTest, FailureAtTheWaitForbidsTheRead) {
    static HeldOutput out;
    out.open(fake_write, true);
    script = {fail(32)};
    ASSERT_TRUE(out.write("a:", 2));
    EXPECT_FALSE(out.before_read(true));
    EXPECT_EQ(out.error(), 32);
}

// The after-write hook runs after each write of a flush, while it is under way, and once at its
// end. A signal taken there (the deferred one) writes the rest from the handler: the flush then
// writes no byte twice.
HeldOutput *hooked = nullptr;
std::vector<bool> writing_seen;
void hook() {
    writing_seen.push_back(hooked->writing());
    if (writing_seen.size() == 1) hooked->write_from_handler(fake_write);
}

TEST_F(HeldOutputTest, SignalTakenAfterAWriteWritesTheRestOnce) {
    static HeldOutput out;
    hooked = &out;
    writing_seen.clear();
    out.open(fake_write, true, hook);
    script = {take(10)};
    const std::string t = text_of(100, 0);
    ASSERT_TRUE(out.write(t.data(), t.size()));
    EXPECT_FALSE(out.writing());
    EXPECT_TRUE(out.flush());
    EXPECT_EQ(taken, t);
    EXPECT_EQ(calls, (std::vector<std::size_t>{100, 90}));
    EXPECT_EQ(writing_seen, (std::vector<bool>{true, false}));
}

// From the handler, one call on what is held, whatever it takes; the flush writes the rest.
TEST_F(HeldOutputTest, HandlerWritesOnceAndTheFlushTheRest) {
    static HeldOutput out;
    out.open(fake_write, true);
    const std::string t = text_of(50, 0);
    ASSERT_TRUE(out.write(t.data(), t.size()));
    script = {take(20)};
    out.write_from_handler(fake_write);
    EXPECT_EQ(calls, (std::vector<std::size_t>{50}));
    EXPECT_TRUE(out.flush());
    EXPECT_EQ(taken, t);
    EXPECT_EQ(calls, (std::vector<std::size_t>{50, 30}));
}

// Until the console opens it, output fails: nothing is written anywhere.
TEST_F(HeldOutputTest, FailsUntilOpened) {
    static HeldOutput out;
    EXPECT_FALSE(out.write("x", 1));
    EXPECT_TRUE(out.failed());
}

// The POSIX console's signal handlers are installed only where the counts and flags they share
// are lock-free: so on every platform built, at compile time or at run time (armv5).
TEST(HeldOutputSharing, LockFreeForASignalHandler) {
    EXPECT_TRUE(HeldOutput().lock_free());
}

} // namespace
