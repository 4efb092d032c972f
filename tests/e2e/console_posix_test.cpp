// The POSIX console's ways in and out: standard input redirected or closed on a terminal, the
// terminal gone, output that cannot be written, a stop at a prompt, and output gathered for a
// file or a pipe.
#include "detached.h"
#include "dialogue_screens.h"
#include "screen.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using e2e::Exit;
using e2e::Screen;
namespace key = e2e::key;
using namespace e2e::dialogue;
using namespace std::chrono_literals;

const std::string prog = SECONDOGRADO;

// The output through a pipe or into a file, as the program writes it there.
using texts::banner;
using texts::menu;
const std::string worked_report = texts::two_roots + menu;

// A directory of the test's own, removed with what it holds.
struct TempDir {
    std::string path;
    TempDir() {
        char dir[] = "/tmp/secondogrado-console-XXXXXX";
        if (!mkdtemp(dir)) throw std::runtime_error("mkdtemp");
        path = dir;
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string file(const std::string &name, const std::string &content = "") const {
        const std::string f = path + "/" + name;
        std::ofstream(f, std::ios::binary) << content;
        return f;
    }
};

std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// ---------------------------------------------------------------------------------------------
// Standard input redirected or closed, with a terminal present.

TEST(RedirectedInput, FileThatEndsIsNoReasonToWait) {
    TempDir dir;
    const std::string in = dir.file("in", "1\n-3\n2\n");
    Screen s({"sh", "-c", "exec \"$0\" <\"$1\"", prog, in});
    EXPECT_EQ(s.wait_exit(), Exit::code(0)) << s.dump();
    EXPECT_TRUE(screen_is(
        s,
        concat(head, {"a:b:c:d=1.000000", d_pos, "s1=1.000000", "s2=2.000000", "", menu1, menu2}),
        {12, 1}));
}

// A closed standard input has ended: the terminal opened for the key must not take its place
// and be read for the coefficients.
TEST(ClosedInput, EndsAtTheFirstPrompt) {
    Screen s({"sh", "-c", "exec \"$0\" <&-", prog});
    const termios before = s.initial_settings();
    EXPECT_EQ(s.wait_exit(), Exit::code(0)) << s.dump();
    EXPECT_TRUE(screen_is(s, concat(head, {"a:"}), {6, 1}));
    EXPECT_TRUE(e2e::same_settings(before, s.settings()));
}

// ---------------------------------------------------------------------------------------------
// The terminal closed while the program runs, its SIGHUP ignored (as under nohup): the dialogue
// cannot go on, which is a failure wherever it waits.

struct Gone {
    std::string name;
    std::string keys; // typed before the terminal goes
    std::function<bool(Screen &)> waiting;
};

void PrintTo(const Gone &g, std::ostream *os) {
    *os << g.name;
}

class TerminalGone : public ::testing::TestWithParam<Gone> {};

TEST_P(TerminalGone, ExitStatusOne) {
    Screen s({"sh", "-c", "trap '' HUP; exec \"$0\"", prog});
    ASSERT_TRUE(s.wait_row(5, "a:")) << s.dump();
    s.type(GetParam().keys);
    ASSERT_TRUE(GetParam().waiting(s)) << s.dump();
    s.hang_up();
    EXPECT_EQ(s.wait_exit(), Exit::code(1)) << s.dump();
}

INSTANTIATE_TEST_SUITE_P(
    Waiting, TerminalGone,
    // At the prompt the program edits the line itself, in the key mode.
    ::testing::Values(Gone{"AtThePromptForA", "",
                           [](Screen &s) { return s.wait_cursor(5, 3) && s.wait_key_mode(); }},
                      Gone{"ForTheKey", "1" + enter + "-3" + enter + "2" + enter,
                           [](Screen &s) { return s.wait_row(14, menu2) && s.wait_key_mode(); }}),
    [](const auto &test) { return test.param.name; });

// The same with standard output in a file, which can still be written: the key cannot be read,
// and standard error (a file too) says so.
TEST(TerminalGone, KeyAwaitedWithOutputInAFile) {
    TempDir dir;
    const std::string out = dir.path + "/out", err = dir.path + "/err";
    Screen s({"sh", "-c", "trap '' HUP; exec \"$0\" >\"$1\" 2>\"$2\"", prog, out, err});
    s.type("1" + enter + "-3" + enter + "2" + enter);
    ASSERT_TRUE(s.wait_key_mode()) << s.dump();
    s.hang_up();
    EXPECT_EQ(s.wait_exit(), Exit::code(1)) << s.dump();
    EXPECT_EQ(read_file(out), banner + "a:b:c:" + worked_report);
    EXPECT_EQ(read_file(err), "secondogrado: cannot read the key: the terminal has gone\n");
}

// The same at a prompt: the terminal gone is no end of input the user chose, whatever standard
// output is.
TEST(TerminalGone, PromptWithOutputInAFile) {
    TempDir dir;
    const std::string out = dir.path + "/out", err = dir.path + "/err";
    Screen s({"sh", "-c", "trap '' HUP; exec \"$0\" >\"$1\" 2>\"$2\"", prog, out, err});
    // The prompt is in the file once the program waits for its line.
    ASSERT_TRUE(s.wait_for([&] { return read_file(out) == banner + "a:"; })) << read_file(out);
    s.hang_up();
    EXPECT_EQ(s.wait_exit(), Exit::code(1)) << s.dump();
    EXPECT_EQ(read_file(out), banner + "a:");
    EXPECT_EQ(read_file(err), "secondogrado: cannot read the input: the terminal has gone\n");
}

// ---------------------------------------------------------------------------------------------
// Input that cannot be read: status 1 and one line on standard error saying why, after all the
// output so far.

TEST(InputFails, DirectoryAsStandardInput) {
    const e2e::Run r = e2e::run_detached({"sh", "-c", "exec \"$0\" </tmp", prog}, "");
    EXPECT_EQ(r.exit, Exit::code(1));
    EXPECT_EQ(r.output, banner + "a:");
    EXPECT_EQ(r.errors, "secondogrado: cannot read the input: Is a directory\n");
}

// ---------------------------------------------------------------------------------------------
// Output that cannot be written: status 1 and one line on standard error saying why.

struct Failing {
    std::string name;
    std::string redirect; // of the program's standard output and error, in sh
    std::string input;
    std::string errors;
};

void PrintTo(const Failing &f, std::ostream *os) {
    *os << f.name;
}

class OutputFails : public ::testing::TestWithParam<Failing> {};

TEST_P(OutputFails, StatusOneAndWhy) {
    const Failing &f = GetParam();
    const e2e::Run r = e2e::run_detached({"sh", "-c", "exec \"$0\" " + f.redirect, prog}, f.input);
    EXPECT_EQ(r.exit, Exit::code(1));
    EXPECT_EQ(r.errors, f.errors);
    EXPECT_EQ(r.output, "");
}

std::string equations(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "1\n-3\n2\n ";
    return s;
}

const std::string disk_full = "secondogrado: cannot write the output: No space left on device\n";

INSTANTIATE_TEST_SUITE_P(
    Output, OutputFails,
    ::testing::Values(Failing{"FullDevice", ">/dev/full", "1\n-3\n2\n", disk_full},
                      Failing{"FullDeviceAtThePrompt", ">/dev/full", "", disk_full},
                      // Many equations to come: it ends at the first failure, with one line.
                      Failing{"FullDeviceManyEquations", ">/dev/full", equations(20000), disk_full},
                      Failing{"Closed", ">&-", "1\n-3\n2\n",
                              "secondogrado: cannot write the output: Bad file descriptor\n"},
                      // Standard error cannot be written either: nothing more is tried.
                      Failing{"ErrorsToAFullDeviceToo", ">/dev/full 2>/dev/full", "1\n-3\n2\n", ""},
                      Failing{"ErrorsClosedToo", ">&- 2>&-", "1\n-3\n2\n", ""}),
    [](const auto &test) { return test.param.name; });

// On a terminal with the output on a full device: the dialogue ends at its first prompt, and
// the terminal shows why.
TEST(OutputFailsOnATerminal, SaysWhyAndEnds) {
    Screen s({"sh", "-c", "\"$0\" >/dev/full; echo \"status=$?\"", prog});
    ASSERT_TRUE(s.wait_text("status=")) << s.dump();
    EXPECT_EQ(s.wait_exit(), Exit::code(0)) << s.dump();
    EXPECT_EQ(s.row(1), "secondogrado: cannot write the output: No space left on device")
        << s.dump();
    EXPECT_EQ(s.row(2), "status=1") << s.dump();
}

// ---------------------------------------------------------------------------------------------
// Ctrl-Z at a prompt, then fg: the shell has written its lines, so the prompt and what was half
// typed are written again at the start of a row of its own, and the entry goes on from there.

TEST(JobControl, PromptWrittenAgainAfterFg) {
    const std::string dash = e2e::find_program("dash");
    if (access(dash.c_str(), X_OK) != 0) GTEST_SKIP() << "no dash";
    Screen s({dash, "-i"}, {{"PS1", "$ "}, {"ENV", std::nullopt}, {"HISTFILE", std::nullopt}});
    ASSERT_TRUE(s.wait_row(1, "$")) << s.dump();
    s.type(prog + enter);
    ASSERT_TRUE(answer(s, 5, "a:", "1" + enter));
    ASSERT_TRUE(answer(s, 6, "b:", "77")); // half typed
    ASSERT_TRUE(s.wait_cursor(6, 5)) << s.dump();
    s.type(key::ctrl_z);
    ASSERT_TRUE(s.wait_text("Stopped")) << s.dump();
    ASSERT_TRUE(s.wait_for([&] { return s.cursor().second == 3; })) << s.dump();
    const int stopped_row = s.cursor().first;
    s.type("fg" + enter);

    // The shell's fg names the job below its own row, over as many rows as the program's path
    // needs; the prompt follows at the start of a row of its own.
    int row = 0;
    ASSERT_TRUE(s.wait_for([&] {
        for (int r = stopped_row + 1; r <= 25 && !row; ++r)
            if (s.row(r) == "b:77") row = r;
        return row != 0;
    })) << s.dump();
    ASSERT_TRUE(answer(s, row, "b:77", std::string(2, '\x7f') + "-3" + enter));
    ASSERT_TRUE(answer(s, row + 1, "c:", "2" + enter));
    // The report comes in pieces: its last row first.
    ASSERT_TRUE(s.wait_row(row + 5, "s2=2.000000")) << s.dump();
    EXPECT_EQ(s.row(row + 2), "d=1.000000") << s.dump();
    EXPECT_EQ(s.row(row + 3), d_pos) << s.dump();
    ASSERT_TRUE(s.wait_key_mode()) << s.dump();
    s.type(key::escape);
    ASSERT_TRUE(s.wait_line_mode()) << s.dump();
    s.type("echo status=$?" + enter);
    ASSERT_TRUE(s.wait_text("status=0")) << s.dump();
    s.type("exit" + enter);
    EXPECT_EQ(s.wait_exit(), Exit::code(0)) << s.dump();
}

// Started in the background (&), then brought to the foreground (fg): while in the background
// the program waits, stopped, and leaves the terminal as the shell has it (bash has it in
// readline's mode then); after fg each prompt has the terminal's echo and line editing, and the
// settings at the end are those from before.
class BackgroundThenFg : public ::testing::TestWithParam<std::string> {};

// Starts the program in the background once the shell is back at its prompt, reading the next
// line (bash in readline's mode): the job waits for a line of a FIFO first, which is written
// then. Returns once the job has stopped: bash and zsh say so at once (set -b, zsh's notify);
// dash says it only at its next prompt, so there the shell waits for the job's state (T in
// /proc).
::testing::AssertionResult start_stopped_in_the_background(Screen &s, const TempDir &dir,
                                                           const std::string &shell) {
    const bool notify = shell != "dash";
    if (shell == "bash") s.type("set -b" + enter); // zsh has it so from the start
    const std::string fifo = dir.path + "/go";
    if (mkfifo(fifo.c_str(), 0600) != 0) return ::testing::AssertionFailure() << "no FIFO";
    const std::size_t mark = s.output().size() + 1;
    s.type("(read -r go <" + fifo + "; exec " + prog + ") &" + enter);
    if (!s.wait_for([&] {
            const std::string out = s.output();
            const std::size_t p = out.rfind("$ ");
            return p != std::string::npos && p > mark && s.cursor().second == 3;
        }))
        return ::testing::AssertionFailure() << "no prompt after the job\n" << s.dump();
    const int go = open(fifo.c_str(), O_WRONLY);
    if (go < 0 || write(go, "\n", 1) != 1) return ::testing::AssertionFailure() << "FIFO";
    close(go);
    if (notify) {
        if (s.wait_for([&] {
                return s.output().find("Stopped", mark) != std::string::npos ||
                       s.output().find("suspended", mark) != std::string::npos;
            }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the job never stopped\n" << s.dump();
    }
    // Quoted, so that its echo on the command line does not read as what it prints.
    s.type("until grep -q '^[0-9]* ([^)]*) T' /proc/$!/stat; do sleep 0.1; done; echo STOP''PED" +
           enter);
    if (s.wait_text("STOPPED")) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the job never stopped\n" << s.dump();
}

TEST_P(BackgroundThenFg, EchoAtEachPromptAndTheSettingsKept) {
    const std::string shell = e2e::find_program(GetParam());
    if (access(shell.c_str(), X_OK) != 0) GTEST_SKIP() << "no " << GetParam();
    std::vector<std::string> argv = {shell, "-i"};
    if (GetParam() == "bash") argv = {shell, "--norc", "--noprofile", "-i"};
    if (GetParam() == "zsh") argv = {shell, "-f", "-i"};
    Screen s(argv, {{"PS1", "$ "}, {"ENV", std::nullopt}, {"HISTFILE", std::nullopt}});
    TempDir dir;
    // The settings as stty sees them, into a file; waits until the shell has written it and
    // the cursor is after a prompt, so that the line typed next is not typed ahead of the
    // prompt (its echo would come first, and the prompts after it would share a row).
    auto stty = [&](const std::string &name) {
        const std::string file = dir.path + "/" + name;
        s.type("stty -g >" + file + ".part && mv " + file + ".part " + file + enter);
        const bool done = s.wait_for([&] {
            const auto [r, c] = s.cursor();
            const std::string text = s.row(r);
            return !read_file(file).empty() && !text.empty() && text.back() == '$' &&
                   c == static_cast<int>(text.size()) + 2;
        });
        return done ? read_file(file) : std::string();
    };
    ASSERT_TRUE(s.wait_row(1, "$")) << s.dump();
    const std::string before = stty("before");
    ASSERT_NE(before, "") << s.dump();

    ASSERT_TRUE(start_stopped_in_the_background(s, dir, GetParam()));
    EXPECT_EQ(stty("stopped"), before) << s.dump();

    s.type("fg" + enter);
    ASSERT_TRUE(worked_example(s));
    // A letter, which no key typed after it can join; then the shell's prompt below the menu.
    s.type("q");
    ASSERT_TRUE(s.wait_row(15, "$")) << s.dump();
    EXPECT_EQ(stty("after"), before) << s.dump();
    s.type("exit" + enter);
    EXPECT_EQ(s.wait_exit(), Exit::code(0)) << s.dump();
}

INSTANTIATE_TEST_SUITE_P(Shells, BackgroundThenFg, ::testing::Values("bash", "dash", "zsh"),
                         [](const auto &test) { return test.param; });

// ---------------------------------------------------------------------------------------------
// Output gathered for a file or a pipe.

// The program with both ends of its standard input and output held by the test, and no
// terminal: a program driving it waits for each prompt before it answers.
class Driven {
  public:
    // Where `nonblocking`, the program's standard input has O_NONBLOCK set, as a parent that
    // shares the pipe may set it.
    explicit Driven(const std::string &path, bool nonblocking = false) {
        const std::vector<std::string> argv = {path}, envs = e2e::child_environment({});
        std::vector<char *> cargv = e2e::exec_array(argv), cenv = e2e::exec_array(envs);
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC)) throw std::runtime_error("pipe2");
        if (nonblocking && fcntl(in[0], F_SETFL, O_NONBLOCK) != 0)
            throw std::runtime_error("fcntl");
        std::signal(SIGPIPE, SIG_IGN);
        pid_ = fork();
        if (pid_ == 0) {
            setsid();
            dup2(in[0], STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            e2e::reset_child_signals();
            execve(path.c_str(), cargv.data(), cenv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        to_ = in[1];
        from_ = out[0];
    }
    ~Driven() {
        if (to_ >= 0) close(to_);
        close(from_);
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    // Reads until everything read so far ends with text, or the deadline passes.
    bool wait_for_end(const std::string &text) {
        const auto until = std::chrono::steady_clock::now() + e2e::kDeadline;
        while (!ends_with(text)) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd p{from_, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            char buf[4096];
            const ssize_t n = read(from_, buf, sizeof buf);
            if (n == 0) return false;
            if (n > 0) output_.append(buf, static_cast<std::size_t>(n));
        }
        return true;
    }
    void send(const std::string &s) {
        if (write(to_, s.data(), s.size()) != static_cast<ssize_t>(s.size()))
            throw std::runtime_error("write");
    }
    // Ends the input, reads the rest of the output, and waits for the end.
    Exit finish() {
        close(to_);
        to_ = -1;
        wait_for_end("\x01never");
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return Exit::from_wait_status(status);
    }
    const std::string &output() const { return output_; }

  private:
    bool ends_with(const std::string &t) const {
        return output_.size() >= t.size() &&
               output_.compare(output_.size() - t.size(), t.size(), t) == 0;
    }
    pid_t pid_ = -1;
    int to_ = -1, from_ = -1;
    std::string output_;
};

TEST(GatheredOutput, EachPromptSeenBeforeTheWait) {
    Driven d(prog);
    ASSERT_TRUE(d.wait_for_end(banner + "a:")) << d.output();
    d.send("0\n");
    ASSERT_TRUE(d.wait_for_end("a:a:")) << d.output();
    d.send("1\n");
    ASSERT_TRUE(d.wait_for_end("b:")) << d.output();
    d.send("-3\n");
    ASSERT_TRUE(d.wait_for_end("c:")) << d.output();
    d.send("2\n");
    // The menu before the wait for the key, which is the next byte of the input here.
    ASSERT_TRUE(d.wait_for_end(menu)) << d.output();
    d.send(" ");
    ASSERT_TRUE(d.wait_for_end(menu + banner + "a:")) << d.output();
    EXPECT_EQ(d.finish(), Exit::code(0));
    EXPECT_EQ(d.output(), banner + "a:a:b:c:" + worked_report + banner + "a:\n");
}

// A non-blocking standard input is waited on as a blocking one: each line comes only once its
// prompt has been seen.
TEST(GatheredOutput, NonBlockingInputWaitedOn) {
    Driven d(prog, true);
    ASSERT_TRUE(d.wait_for_end(banner + "a:")) << d.output();
    d.send("1\n");
    ASSERT_TRUE(d.wait_for_end("b:")) << d.output();
    d.send("-3\n2\n");
    ASSERT_TRUE(d.wait_for_end(menu)) << d.output();
    d.send(" ");
    ASSERT_TRUE(d.wait_for_end(menu + banner + "a:")) << d.output();
    EXPECT_EQ(d.finish(), Exit::code(0));
    EXPECT_EQ(d.output(), banner + "a:b:c:" + worked_report + banner + "a:\n");
}

// A terminating signal with output held for a file or a pipe: every byte written before it is
// in the output, none twice, and the process ends by that signal. The program that writes
// raises the signal itself, so it always lands with the output held, never during a write.
struct Held {
    std::string name;
    std::size_t bytes; // written before the signal: within a block, a block, over blocks
    int sig;
    bool to_file; // else to a pipe
};

void PrintTo(const Held &h, std::ostream *os) {
    *os << h.name;
}

class SignalWithOutputHeld : public ::testing::TestWithParam<Held> {};

TEST_P(SignalWithOutputHeld, EveryByteWrittenBeforeItIsOut) {
    const Held &h = GetParam();
    TempDir dir;
    const std::string out = dir.path + "/out";
    const std::string redirect = h.to_file ? " >\"$3\"" : "";
    const e2e::Run r = e2e::run_detached({"sh", "-c", "exec \"$0\" \"$1\" \"$2\"" + redirect,
                                          SIGNAL_WITH_OUTPUT_HELD, std::to_string(h.bytes),
                                          std::to_string(h.sig), out},
                                         "");
    std::string want;
    for (std::size_t i = 0; i < h.bytes; ++i) want += static_cast<char>('0' + i % 10);
    EXPECT_EQ(r.exit, Exit::killed(h.sig));
    EXPECT_EQ(h.to_file ? read_file(out) : r.output, want);
    EXPECT_EQ(r.errors, "");
}

INSTANTIATE_TEST_SUITE_P(
    GatheredOutput, SignalWithOutputHeld,
    ::testing::Values(Held{"OneByteToAPipe", 1, SIGTERM, false},
                      Held{"AlmostABlockToAFile", 4095, SIGINT, true},
                      Held{"AWholeBlockToAPipe", 4096, SIGHUP, false},
                      Held{"BlocksAndMoreToAFile", 3 * 4096 + 100, SIGTERM, true},
                      Held{"BlocksAndMoreToAPipe", 3 * 4096 + 100, SIGQUIT, false},
                      // Every other signal that ends the process by default, as these do.
                      Held{"Sigusr1ToAPipe", 4096 + 7, SIGUSR1, false},
                      Held{"Sigusr2ToAFile", 100, SIGUSR2, true},
                      Held{"SigvtalrmToAPipe", 2 * 4096 + 1, SIGVTALRM, false},
                      Held{"SigprofToAFile", 4095, SIGPROF, true},
                      Held{"SigxcpuToAPipe", 10, SIGXCPU, false},
                      Held{"SigxfszToAFile", 4096 + 3, SIGXFSZ, true},
                      Held{"RealTimeToAPipe", 4096 + 5, SIGRTMIN, false},
                      Held{"LastRealTimeToAFile", 5, SIGRTMAX, true}),
    [](const auto &test) { return test.param.name; });

} // namespace
