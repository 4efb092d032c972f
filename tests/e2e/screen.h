// A program on a pseudo-terminal behind a terminal emulator (libvterm), driven as a person at
// the terminal drives it: type keys, wait for what the screen shows, read it row by row.
//
//   e2e::Screen s({"/path/to/program"});   // 80x25, TERM=xterm-256color, LANG=C.UTF-8
//   ASSERT_TRUE(s.wait_row(5, "a:")) << s.dump();
//   s.type("1" + std::string(e2e::key::enter));
//   ASSERT_TRUE(s.wait_key_mode()) << s.dump();   // the program now waits for a single key
//   s.type(e2e::key::escape);
//   EXPECT_EQ(s.wait_exit(), e2e::Exit::code(0)) << s.dump();
//   EXPECT_EQ(s.row(15), "");
//
// A command prefix works the same way: Screen({"wine", "secondogrado.exe"}), or a shell line:
// Screen({"sh", "-c", "prog; echo status=$?"}). The child is a session leader with the pty as its
// controlling terminal, so Ctrl-C typed as "\x03" reaches it as SIGINT.
//
// Rows and columns count from 1, as on the screen. Rows read as UTF-8 with trailing blanks cut.
// Every wait has a deadline (20 s unless given) and returns false when it passes; nothing here
// sleeps for a fixed time. The pty's output is read by a thread of its own all the time, so the
// child never blocks on a full pty, and the emulator's replies to queries go back to the child.
//
// The screen lags a little behind the terminal: settings() is the terminal's state now, the rows
// are what has been read of the output so far. So wait for the screen a step should bring
// before waiting for a mode: after Space, for instance, the key mode of the pass before may
// still be in force until the new pass is on the screen.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <termios.h>
#include <thread>
#include <utility>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace e2e {

using namespace std::chrono_literals;
constexpr std::chrono::milliseconds kDeadline = 20s;

// Keys as an xterm sends them.
namespace key {
constexpr const char *enter = "\r";
constexpr const char *escape = "\x1b";
constexpr const char *tab = "\t";
constexpr const char *backspace = "\x7f";
constexpr const char *up = "\x1b[A";
constexpr const char *down = "\x1b[B";
constexpr const char *right = "\x1b[C";
constexpr const char *left = "\x1b[D";
constexpr const char *ctrl_up = "\x1b[1;5A";
constexpr const char *home = "\x1b[H";
constexpr const char *del = "\x1b[3~";
constexpr const char *f1 = "\x1bOP";
constexpr const char *f5 = "\x1b[15~";
constexpr const char *shift_f5 = "\x1b[15;2~";
constexpr const char *f12 = "\x1b[24~";
constexpr const char *ctrl_c = "\x03";
constexpr const char *ctrl_d = "\x04";
constexpr const char *ctrl_u = "\x15";
constexpr const char *ctrl_w = "\x17";
constexpr const char *ctrl_z = "\x1a";
constexpr const char *ctrl_backslash = "\x1c";
inline std::string alt(char c) {
    return std::string("\x1b") + c;
}
} // namespace key

// Changes to the child's environment: a value sets the variable, nullopt removes it.
using Env = std::vector<std::pair<std::string, std::optional<std::string>>>;

// How a child ended.
struct Exit {
    enum Kind { running, exited, signalled } kind = running;
    int value = 0; // the exit code or the signal number

    static Exit code(int c) { return {exited, c}; }
    static Exit killed(int sig) { return {signalled, sig}; }
    static Exit from_wait_status(int status);
    bool operator==(const Exit &o) const { return kind == o.kind && value == o.value; }
    bool operator!=(const Exit &o) const { return !(*this == o); }
};
std::ostream &operator<<(std::ostream &os, const Exit &e);

// The environment a child gets: this process's own, then LANG=C.UTF-8 with LC_ALL, LC_CTYPE
// and LANGUAGE removed, TERM=xterm-256color, then the given changes.
std::vector<std::string> child_environment(const Env &changes);

// The file that argv0 names: itself when it has a slash, else the first match on PATH.
std::string find_program(const std::string &argv0);

// The NUL-terminated array of C strings that execve takes, pointing into strings (which must
// outlive it). Made before fork: nothing may allocate between fork and exec.
std::vector<char *> exec_array(const std::vector<std::string> &strings);

// In a child just forked, before exec: every signal back to its default action and unblocked
// (the test runner may ignore SIGINT or SIGPIPE, and a child would inherit that), no core files.
// Only async-signal-safe calls.
void reset_child_signals();

// Terminal settings equal in everything stty shows.
bool same_settings(const termios &x, const termios &y);
std::string describe(const termios &t);

class Screen {
  public:
    explicit Screen(std::vector<std::string> argv, const Env &env = {}, int rows = 25,
                    int cols = 80);
    ~Screen(); // kills what is still running in the child's process group
    Screen(const Screen &) = delete;
    Screen &operator=(const Screen &) = delete;

    // Writes the bytes to the terminal as typed keys.
    void type(std::string_view keys);

    // Waits until cond holds (checked on every output and every few milliseconds).
    bool wait_for(const std::function<bool()> &cond,
                  std::chrono::milliseconds deadline = kDeadline);
    bool wait_row(int row, std::string_view text, std::chrono::milliseconds deadline = kDeadline);
    bool wait_text(std::string_view text, std::chrono::milliseconds deadline = kDeadline);
    bool wait_cursor(int row, int col, std::chrono::milliseconds deadline = kDeadline);
    // Until the terminal is out of canonical mode with echo off: a program waiting for one key.
    bool wait_key_mode(std::chrono::milliseconds deadline = kDeadline);
    // Until the terminal is back in canonical mode with echo on.
    bool wait_line_mode(std::chrono::milliseconds deadline = kDeadline);

    std::string row(int r) const;
    std::vector<std::string> rows() const;
    std::pair<int, int> cursor() const; // row, column
    std::string output() const;         // every byte the child wrote, as written
    bool output_closed() const;         // no process has the terminal open any more
    std::string dump() const;           // the screen and the cursor, for failure messages

    // The terminal's settings now, as stty in the child would see them (read through the pty's
    // master side, which Linux and the BSDs answer with the terminal's own settings).
    termios settings() const;
    // The settings the terminal had before the child started.
    const termios &initial_settings() const { return initial_; }

    pid_t pid() const { return pid_; }
    void signal(int sig) const; // sends sig to the child

    // Resizes the window: the emulator's screen, then the terminal's size, which sends SIGWINCH.
    void resize(int rows, int cols);

    // Closes the terminal, as its window is closed: the child's side is hung up (SIGHUP to its
    // foreground processes, reads at their end, writes failing). The screen stays as it was.
    void hang_up();

    // Waits for the child to end, then for the terminal to be closed by everyone, so the screen
    // is final. Returns kind running if the child is still there at the deadline.
    Exit wait_exit(std::chrono::milliseconds deadline = kDeadline);

  private:
    void read_loop();
    std::string row_locked(int r) const;

    int rows_, cols_;
    int master_ = -1;
    int wake_[2] = {-1, -1};
    pid_t pid_ = -1;
    termios initial_{};
    bool reaped_ = false;
    Exit exit_;

    mutable std::mutex mu_;
    std::condition_variable cv_;
    unsigned long generation_ = 0;
    bool closed_ = false;
    std::string output_;
    VTerm *vt_ = nullptr;
    VTermScreen *vs_ = nullptr;
    std::thread reader_;
};

} // namespace e2e
