// secondogrado.exe under wine on an 80x25 terminal, which wine presents to the program as a
// Windows console (code page 437): typed at as a person types, checked row by row.
//
// Wine's console keeps the terminal in raw mode from the program's first read to its end and
// reads the keys itself, so a key typed before the program asks for it waits in the console's
// input; past the first prompt the tests wait for what the screen shows.
#include "dialogue_screens.h"
#include "screen.h"

#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using e2e::Exit;
using e2e::Screen;
namespace key = e2e::key;
using namespace e2e::dialogue;
using namespace std::chrono_literals;

// Wine started through a harness that starts the program again where wine failed to start it.
const std::string wine = SECONDOGRADO_WINE_ON_TERMINAL;
const std::string exe = SECONDOGRADO_EXE;

// Wine starts slowly, the more so on a busy machine. Wine's console takes the terminal out of its
// line mode only when the program first reads; keys typed before that would be the terminal's
// own line input.
constexpr std::chrono::milliseconds kWine = 60s;
const Pace wine_pace{kWine, true};

// The build's own prefix, made before the tests; no display, so nothing opens a window.
const e2e::Env env = {{"WINEPREFIX", SECONDOGRADO_WINEPREFIX},
                      {"SECONDOGRADO_WINE_LOADER", SECONDOGRADO_WINE},
                      {"WINEDEBUG", "-all"},
                      {"DISPLAY", std::nullopt},
                      {"WAYLAND_DISPLAY", std::nullopt}};

// A shell line run with $0 wine (through that harness) and $1 the program.
Screen shell(const std::string &line) {
    return Screen({"sh", "-c", line, wine, exe}, env);
}

// The state letter of a process or thread from its stat file ('R', 'S', 'Z', ...), and in
// session its session; 0 where it is gone. After the command's name in parentheses come the
// state, the parent, the process group and the session.
char state_of(const std::string &stat_path, long *session = nullptr) {
    const int fd = open(stat_path.c_str(), O_RDONLY);
    if (fd < 0) return 0;
    char buf[1024];
    const ssize_t n = read(fd, buf, sizeof buf - 1);
    close(fd);
    if (n <= 0) return 0;
    const std::string stat(buf, static_cast<std::size_t>(n));
    std::istringstream rest(stat.substr(stat.rfind(')') + 1));
    char state = 0;
    long parent = 0, group = 0, in_session = 0;
    if (!(rest >> state >> parent >> group >> in_session)) return 0;
    if (session) *session = in_session;
    return state;
}

// Whether a thread of the process still runs: its first thread may have ended (a zombie in
// /proc) while another still reads the terminal, as wine's console's may.
bool has_live_thread(const std::string &pid) {
    const std::string tasks = "/proc/" + pid + "/task";
    DIR *dir = opendir(tasks.c_str());
    if (!dir) return false;
    bool live = false;
    while (const dirent *e = readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        const char state = state_of(tasks + "/" + e->d_name + "/stat");
        if (state != 0 && state != 'Z' && state != 'X') {
            live = true;
            break;
        }
    }
    closedir(dir);
    return live;
}

// Whether the session's leader is its only live process (the console is another one).
// Processes come and go while /proc is read: one that is gone is simply not there.
bool alone_in_session(pid_t leader) {
    DIR *proc = opendir("/proc");
    if (!proc) return false;
    bool alone = true;
    while (const dirent *e = readdir(proc)) {
        char *end;
        const long pid = std::strtol(e->d_name, &end, 10);
        if (*end || pid <= 0 || pid == leader) continue;
        long session = 0;
        if (state_of("/proc/" + std::string(e->d_name) + "/stat", &session) != 0 &&
            session == leader && has_live_thread(e->d_name)) {
            alone = false;
            break;
        }
    }
    closedir(proc);
    return alone;
}

// The program's path as Windows programs see it: wine's drive Z: is the root of the tree.
std::string windows_path(std::string p) {
    for (char &c : p)
        if (c == '/') c = '\\';
    return "Z:" + p;
}

// ---------------------------------------------------------------------------------------------
// One pass, entry by entry, up to the closing key; then Escape ends it and the screen stays.

class OnePass : public ::testing::TestWithParam<Pass> {};

TEST_P(OnePass, ScreenRowByRow) {
    const Pass &p = GetParam();
    Screen s({wine, exe}, env);
    ASSERT_TRUE(typed_pass(s, p, wine_pace));

    s.type(key::escape);
    EXPECT_EQ(s.wait_exit(kWine), Exit::code(0)) << s.dump();
    EXPECT_TRUE(screen_is(s, p.screen));
}

// This console's own passes, run after those of every console.
const std::vector<Pass> console_passes = {
    // The console's line editing: Backspace takes back a typed character.
    Pass{"LineEditing",
         {{5, "a:", std::string("9") + key::backspace + "1" + enter},
          {6, "b:", "-3" + enter},
          {7, "c:", "2" + enter}},
         worked,
         {15, 1}},
};

INSTANTIATE_TEST_SUITE_P(Dialogue, OnePass,
                         ::testing::ValuesIn(concat(common_passes(), console_passes)),
                         [](const auto &test) { return test.param.name; });

// ---------------------------------------------------------------------------------------------
// The closing key and what carries over to the next pass.

TEST(ClosingKey, SpaceStartsACleanPass) {
    Screen s({wine, exe}, env);
    ASSERT_TRUE(worked_example(s, wine_pace));
    s.type(" ");
    ASSERT_TRUE(wait_screen(s, concat(head, {"a:"}), {5, 3}, wine_pace));

    ASSERT_TRUE(answer(s, 5, "a:", "1" + enter, wine_pace));
    ASSERT_TRUE(answer(s, 6, "b:", "2" + enter, wine_pace));
    ASSERT_TRUE(answer(s, 7, "c:", "1" + enter, wine_pace));
    ASSERT_TRUE(wait_screen(s,
                            concat(head, {"a:1", "b:2", "c:1", "d=0.000000", d_zero,
                                          "s1=s2=-1.000000", "", menu1, menu2}),
                            {14, 1}, wine_pace));
    s.type("q");
    EXPECT_EQ(s.wait_exit(kWine), Exit::code(0)) << s.dump();
}

// c typed as 2.5e1 takes 2.5e; the 1 and the line feed wait in the line input, and after Space
// the new pass's a takes them at once, with no echo, so b: follows on the same row.
TEST(ClosingKey, PendingCharactersGoToTheNextPass) {
    Screen s({wine, exe}, env);
    ASSERT_TRUE(answer(s, 5, "a:", "1" + enter, wine_pace));
    ASSERT_TRUE(answer(s, 6, "b:", "-3" + enter, wine_pace));
    ASSERT_TRUE(answer(s, 7, "c:", "2.5e1" + enter, wine_pace));
    ASSERT_TRUE(wait_screen(
        s, concat(head, {"a:1", "b:-3", "c:2.5e1", "d=-1.000000", d_neg, "", menu1, menu2}),
        {13, 1}, wine_pace));
    s.type(" ");
    ASSERT_TRUE(answer(s, 5, "a:b:", "-3" + enter, wine_pace));
    ASSERT_TRUE(answer(s, 6, "c:", "2" + enter, wine_pace));
    ASSERT_TRUE(wait_screen(s,
                            concat(head, {"a:b:-3", "c:2", "d=1.000000", d_pos, "s1=1.000000",
                                          "s2=2.000000", "", menu1, menu2}),
                            {14, 1}, wine_pace));
    s.type(key::escape);
    EXPECT_EQ(s.wait_exit(kWine), Exit::code(0)) << s.dump();
}

// Another key ends the program with status 0 and leaves the screen as it was. Each key is typed
// as the terminal sends it, all its bytes at once; none of them may be left for the shell, which
// reads the next line after the program: that line must be only what is typed after the end.
struct OtherKey {
    std::string name;
    std::string bytes;
};

void PrintTo(const OtherKey &k, std::ostream *os) {
    *os << k.name;
}

class OtherKeyEnds : public ::testing::TestWithParam<OtherKey> {};

TEST_P(OtherKeyEnds, ScreenKeptAndNothingLeftOver) {
    Screen s = shell("\"$0\" \"$1\"; echo \"status=$?\"; IFS= read -r rest; "
                     "printf 'rest=[%s]\\n' \"$rest\" | cat -v");
    ASSERT_TRUE(worked_example(s, wine_pace));
    s.type(GetParam().bytes);
    ASSERT_TRUE(s.wait_row(15, "status=0", kWine)) << s.dump();
    EXPECT_EQ(s.rows(), screen_of(concat(worked, {"status=0"}))) << s.dump();

    // Wine's console outlives the program a little, reading the terminal until it ends; then
    // the terminal is back in its line mode.
    ASSERT_TRUE(s.wait_for([&] { return alone_in_session(s.pid()); }, kWine)) << s.dump();
    ASSERT_TRUE(s.wait_line_mode(kWine)) << s.dump();
    s.type("END" + enter);
    ASSERT_TRUE(s.wait_text("rest=", kWine)) << s.dump();
    EXPECT_EQ(s.wait_exit(kWine), Exit::code(0)) << s.dump();
    EXPECT_EQ(s.row(17), "rest=[END]") << s.dump();
}

INSTANTIATE_TEST_SUITE_P(Keys, OtherKeyEnds,
                         ::testing::Values(OtherKey{"Escape", key::escape}, OtherKey{"Letter", "q"},
                                           OtherKey{"Enter", key::enter}, OtherKey{"Up", key::up},
                                           OtherKey{"Left", key::left}, OtherKey{"F1", key::f1},
                                           OtherKey{"F5", key::f5}, OtherKey{"F12", key::f12}),
                         [](const auto &test) { return test.param.name; });

// ---------------------------------------------------------------------------------------------
// The console's side.

// ° and ² are written as characters, so they show whatever the console's code page; the code
// page the user set is the same after the program. cmd sets it, runs the program, and shows it.
class CodePage : public ::testing::TestWithParam<int> {};

TEST_P(CodePage, DegreeAndSquaredShowAndTheCodePageStays) {
    const std::string cp = std::to_string(GetParam());
    Screen s({wine, "cmd", "/c", "chcp " + cp + " >nul & " + windows_path(exe) + " & chcp"}, env);
    ASSERT_TRUE(worked_example(s, wine_pace));
    s.type(key::escape);
    ASSERT_TRUE(s.wait_text("Active code page", kWine)) << s.dump();
    EXPECT_EQ(s.wait_exit(kWine), Exit::code(0)) << s.dump();
    EXPECT_EQ(s.row(15), "Active code page: " + cp) << s.dump();
    const std::vector<std::string> rows = s.rows();
    EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + 14), worked) << s.dump();
}

INSTANTIATE_TEST_SUITE_P(Console, CodePage, ::testing::Values(437, 850, 1252, 65001));

// Ctrl-Z and Enter at a prompt is the console's end of input: the dialogue ends there with
// status 0 and asks nothing more. (The terminal's own suspend character is switched off, so the
// key reaches the console as it does on Windows.)
TEST(EndOfInput, CtrlZAndEnterEndTheDialogue) {
    Screen s = shell("stty susp undef; \"$0\" \"$1\"; echo \"status=$?\"");
    ASSERT_TRUE(answer(s, 5, "a:", "1" + enter, wine_pace));
    ASSERT_TRUE(answer(s, 6, "b:", std::string(key::ctrl_z) + enter, wine_pace));
    ASSERT_TRUE(s.wait_text("status=", kWine)) << s.dump();
    EXPECT_EQ(s.wait_exit(kWine), Exit::code(0)) << s.dump();
    const std::vector<std::string> rows = s.rows();
    EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + 5), concat(head, {"a:1"}));
    EXPECT_EQ(rows[5].rfind("b:", 0), 0u) << s.dump();
    EXPECT_EQ(std::vector<std::string>(rows.begin() + 6, rows.begin() + 8),
              (std::vector<std::string>{"", "status=0"}))
        << s.dump();
}

// Ctrl-Z within a line hands what is typed before it over, as Ctrl-D does on Linux: b reads
// -3, c takes 2 before the second Ctrl-Z ends the input, the report follows on a row of its own,
// and with the input ended no key is awaited.
TEST(EndOfInput, CtrlZWithinALineHandsItOver) {
    Screen s = shell("stty susp undef; \"$0\" \"$1\"; echo \"status=$?\"");
    const std::string z = key::ctrl_z;
    ASSERT_TRUE(answer(s, 5, "a:", "1" + enter, wine_pace));
    ASSERT_TRUE(answer(s, 6, "b:", "-" + z + "3" + enter, wine_pace));
    ASSERT_TRUE(s.wait_for([&] { return s.row(7).rfind("c:", 0) == 0; }, kWine)) << s.dump();
    s.type("2" + z + z + enter);
    ASSERT_TRUE(s.wait_text("status=", kWine)) << s.dump();
    EXPECT_EQ(s.wait_exit(kWine), Exit::code(0)) << s.dump();
    const std::vector<std::string> rows = s.rows();
    EXPECT_EQ(rows[6].rfind("c:2", 0), 0u) << s.dump();
    EXPECT_EQ(std::vector<std::string>(rows.begin() + 7, rows.begin() + 15),
              (std::vector<std::string>{"d=1.000000", worked[8], "s1=1.000000", "s2=2.000000", "",
                                        worked[12], worked[13], "status=0"}))
        << s.dump();
}

// The console gone at a prompt (the terminal closed, its SIGHUP ignored as under nohup): no end
// of input but a failure, status 1 with its reason, as at the key.
TEST(ConsoleGone, AtAPromptIsStatusOneAndWhy) {
    char err[] = "/tmp/secondogrado-wine-err-XXXXXX";
    const int fd = mkstemp(err);
    ASSERT_GE(fd, 0);
    close(fd);
    Screen s({"sh", "-c", "trap '' HUP; exec \"$0\" \"$1\" 2>\"$2\"", wine, exe, err}, env);
    // Wine's console takes the terminal out of its line mode at the program's first read.
    ASSERT_TRUE(s.wait_row(5, "a:", kWine) && s.wait_key_mode(kWine)) << s.dump();
    s.hang_up();
    EXPECT_EQ(s.wait_exit(kWine), Exit::code(1)) << s.dump();
    std::ifstream in(err);
    std::stringstream errors;
    errors << in.rdbuf();
    unlink(err);
    EXPECT_EQ(errors.str(), "secondogrado: cannot read the input: the console has gone\n");
}

} // namespace
