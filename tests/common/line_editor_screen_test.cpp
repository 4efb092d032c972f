// The line editor's bytes on a terminal emulator (libvterm): the rows and the cursor they make,
// with lines that wrap at a narrow width, wide and combining characters, history, pastes, a
// resized window and a resume after a stop. Above the prompt is a row of earlier output, which
// no edit may touch.
#include "common/line_editor.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include <vterm.h>

namespace {

using namespace std::string_literals;
using Outcome = LineEditor::Outcome;

constexpr const char *kLeft = "\x1b[D";
constexpr const char *kUp = "\x1b[A";
constexpr const char *kHome = "\x1b[H";
constexpr const char *kEnd = "\x1b[F";
constexpr const char *kDelete = "\x1b[3~";
constexpr const char *kEarlier = "ok";
constexpr int kRows = 100;

void append_utf8(std::string &s, std::uint32_t cp) {
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xc0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3f));
    } else if (cp < 0x10000) {
        s += static_cast<char>(0xe0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        s += static_cast<char>(0x80 | (cp & 0x3f));
    } else {
        s += static_cast<char>(0xf0 | (cp >> 18));
        s += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        s += static_cast<char>(0x80 | (cp & 0x3f));
    }
}

// A terminal of kRows rows; rows and columns count from 0.
class Terminal {
  public:
    explicit Terminal(int cols) : cols_(cols), vt_(vterm_new(kRows, cols)) {
        vterm_set_utf8(vt_, 1);
        screen_ = vterm_obtain_screen(vt_);
        vterm_screen_reset(screen_, 1);
    }
    ~Terminal() { vterm_free(vt_); }
    Terminal(const Terminal &) = delete;
    Terminal &operator=(const Terminal &) = delete;

    void write(std::string_view bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

    // The row's text, with trailing blanks cut.
    std::string row(int r) const {
        std::string s;
        for (int c = 0; c < cols_; ++c) {
            VTermScreenCell cell;
            vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell);
            if (cell.chars[0] == static_cast<std::uint32_t>(-1)) continue; // a wide one's right
            if (cell.chars[0] == 0) s += ' ';
            for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i]; ++i)
                append_utf8(s, cell.chars[i]);
        }
        s.erase(s.find_last_not_of(' ') + 1);
        return s;
    }
    std::vector<std::string> rows(int from) const {
        std::vector<std::string> all;
        for (int r = from; r < kRows; ++r) all.push_back(row(r));
        while (!all.empty() && all.back().empty()) all.pop_back();
        return all;
    }
    // Where the character is first on the screen, {-1, -1} where it is not.
    std::pair<int, int> find(std::uint32_t ch) const {
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < cols_; ++c) {
                VTermScreenCell cell;
                vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell);
                if (cell.chars[0] == ch) return {r, c};
            }
        return {-1, -1};
    }
    std::pair<int, int> cursor() const {
        VTermPos pos;
        vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
        return {pos.row, pos.col};
    }

  private:
    int cols_;
    VTerm *vt_;
    VTermScreen *screen_;
};

// The dialogue's prompts one after another on a terminal, each line edited with the editor.
class Session {
  public:
    explicit Session(int cols, Characters characters = Characters::utf8)
        : terminal(cols), editor(std::make_unique<LineEditor>(characters)), cols_(cols) {
        terminal.write(kEarlier + "\r\n"s);
        next_prompt();
    }

    // Types the keys, each byte fed on its own or all at once, and writes what the editor gives.
    void type(std::string_view keys, bool one_by_one) {
        while (!keys.empty() && !ended) {
            const LineEditor::Fed fed = editor->feed(keys.substr(0, one_by_one ? 1 : keys.size()));
            terminal.write(editor->output());
            keys.remove_prefix(fed.taken);
            if (fed.outcome == Outcome::end_of_input) ended = true;
            if (fed.outcome == Outcome::line || fed.outcome == Outcome::line_without_feed)
                next_prompt();
        }
    }
    void next_prompt() {
        prompt = std::string(1, static_cast<char>('a' + prompts++)) + ":";
        prompt_row = terminal.cursor().first;
        terminal.write(prompt);
        editor->start(prompt, cols_);
        terminal.write(editor->output());
    }

    Terminal terminal;
    std::unique_ptr<LineEditor> editor;
    std::string prompt;
    int prompt_row = 0;
    bool ended = false;

  private:
    int cols_;
    int prompts = 0;
};

struct Case {
    const char *name;
    int cols;
    std::string keys;
    std::vector<std::string> rows; // from the first prompt's row down
    std::pair<int, int> cursor;    // its row counted from there, its column
};

std::ostream &operator<<(std::ostream &os, const Case &c) {
    return os << c.name;
}

class OnTheScreen : public ::testing::TestWithParam<Case> {};

TEST_P(OnTheScreen, RowsAndCursor) {
    const Case &c = GetParam();
    for (const bool one_by_one : {true, false}) {
        Session s(c.cols);
        s.type(c.keys, one_by_one);
        EXPECT_EQ(s.terminal.row(0), kEarlier);
        EXPECT_EQ(s.terminal.rows(1), c.rows) << (one_by_one ? "one by one" : "all at once");
        const std::pair<int, int> cursor = {c.cursor.first + 1, c.cursor.second};
        EXPECT_EQ(s.terminal.cursor(), cursor) << (one_by_one ? "one by one" : "all at once");
    }
}

const std::string kWide = "\xe6\x97\xa5"; // 日, two columns
const std::string kAccent = "e\xcc\x81";  // e and a combining acute accent

const Case kCases[] = {
    {"ArrowMendsTheLine", 80, "12"s + kLeft + "3\r", {"a:132", "b:"}, {1, 2}},
    {"CursorInTheMiddle", 80, "123"s + kLeft + kLeft, {"a:123"}, {0, 3}},
    {"Wraps", 10, "1234567890abc", {"a:12345678", "90abc"}, {1, 5}},
    {"EndsAtTheMargin", 10, "12345678", {"a:12345678"}, {1, 0}},
    {"BackspaceBackOverTheMargin", 10, "123456789\x7f\x7f", {"a:1234567"}, {0, 9}},
    {"InsertAtTheStartOfAWrappedLine",
     10,
     "1234567890abc"s + kHome + "X",
     {"a:X1234567", "890abc"},
     {0, 3}},
    {"DeleteAtTheStartOfAWrappedLine",
     10,
     "1234567890abc"s + kHome + kDelete,
     {"a:23456789", "0abc"},
     {0, 2}},
    {"EndAfterHome", 10, "1234567890abc"s + kHome + kEnd, {"a:12345678", "90abc"}, {1, 5}},
    {"ThreeRows", 5, "1234567890"s + kHome + "\x0b", {"a:"}, {0, 2}},
    {"LeftOverTheMargin", 10, "123456789"s + kLeft + kLeft + "x", {"a:1234567x", "89"}, {1, 0}},
    {"WideCharacterWrapsWhole", 10, "1234567"s + kWide, {"a:1234567", kWide}, {1, 2}},
    {"WideCharacterLeftOfTheMargin", 10, "1234567"s + kWide + kLeft, {"a:1234567", kWide}, {0, 9}},
    {"WideCharacterPushedOver",
     10,
     "123456" + kWide + "7" + kLeft + kLeft + "x",
     {"a:123456x", kWide + "7"},
     {0, 9}},
    {"WideCharactersCounted", 80, kWide + kWide + kLeft, {"a:" + kWide + kWide}, {0, 4}},
    {"AccentOnItsLetter", 80, kAccent + "x" + kLeft + kLeft + "y", {"a:y" + kAccent + "x"}, {0, 3}},
    {"AccentTypedAtTheMargin", 10, "12345678\xcc\x81", {"a:12345678\xcc\x81"}, {1, 0}},
    {"AccentErased", 80, kAccent + "\x7f" + "x", {"a:x"}, {0, 3}},
    {"HandedOverAtTheMargin", 10, "12345678\r1", {"a:12345678", "b:1"}, {1, 3}},
    {"HandedOverFromTheMiddle",
     10,
     "1234567890abc"s + kHome + "\r",
     {"a:12345678", "90abc", "b:"},
     {2, 2}},
    {"CtrlDWithinALine",
     80,
     "12\x04"
     "3",
     {"a:12b:3"},
     {0, 7}},
    {"HistoryLongerLine",
     10,
     "1234567890abc\r"s + kUp,
     {"a:12345678", "90abc", "b:12345678", "90abc"},
     {3, 5}},
    {"HistoryShorterLine", 10, "1\r1234567890abc"s + kUp + kUp, {"a:1", "b:1"}, {1, 3}},
    {"Paste", 80, "1\r-3\r2\r", {"a:1", "b:-3", "c:2", "d:"}, {3, 2}},
    {"BracketedPaste", 80, "\x1b[200~1\r-3\r2\r\x1b[201~", {"a:1", "b:-3", "c:2", "d:"}, {3, 2}},
    {"IgnoredSequencesShowNothing",
     80,
     "1\x1b[15~\x1bOP\x1b[<0;3;4M\x1bx\x1b[M !!2",
     {"a:12"},
     {0, 4}},
    {"PromptAtTheMargin", 2, "123", {"a:", "12", "3"}, {2, 1}},
};

INSTANTIATE_TEST_SUITE_P(Edits, OnTheScreen, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &param) {
                             return std::string(param.param.name);
                         });

// After a stop the shell has written its lines and the cursor is at the start of a row: the
// prompt and the line are written again, or the line alone after a prompt written already.
TEST(LineEditorScreen, Resume) {
    for (const bool prompt_shown : {false, true}) {
        Session s(10);
        s.type("1234567890abc"s + kLeft, false);
        s.terminal.write("^Z\r\n$ fg\r\n");
        if (prompt_shown) s.terminal.write("a:");
        s.editor->resume(prompt_shown);
        s.terminal.write(s.editor->output());
        EXPECT_EQ(s.terminal.rows(4), (std::vector<std::string>{"a:12345678", "90abc"}));
        EXPECT_EQ(s.terminal.cursor(), (std::pair<int, int>{5, 4}));
        s.type("x", true);
        EXPECT_EQ(s.terminal.rows(4), (std::vector<std::string>{"a:12345678", "90abxc"}));
    }
}

// A window made narrower: the terminal has moved the row to the new width, and the cursor with
// it; the editor writes the line again from the prompt on. libvterm does not move rows, so the
// terminal at the new width is given what such a terminal shows.
TEST(LineEditorScreen, Resized) {
    Session s(20);
    s.type("1234567890"s + kLeft + kLeft, false);
    Terminal narrow(8);
    narrow.write(kEarlier + "\r\na:1234567890\x1b[2D"s);
    ASSERT_EQ(narrow.cursor(), (std::pair<int, int>{2, 2}));
    s.editor->resize(8);
    narrow.write(s.editor->output());
    EXPECT_EQ(narrow.rows(0), (std::vector<std::string>{kEarlier, "a:123456", "7890"}));
    EXPECT_EQ(narrow.cursor(), (std::pair<int, int>{2, 2}));
    s.editor->feed("x");
    narrow.write(s.editor->output());
    EXPECT_EQ(narrow.rows(0), (std::vector<std::string>{kEarlier, "a:123456", "78x90"}));
    EXPECT_EQ(narrow.cursor(), (std::pair<int, int>{2, 3}));
}

// Random edits at narrow widths, each checked against what the terminal shows where the prompt
// and the line are written afresh: the same rows from the prompt's down, the cursor where the
// character after it would go.
TEST(LineEditorScreen, RandomEditsShowTheLine) {
    const std::vector<std::string> keys = {"1",        "-",      " ",      "\xc3\xa9", kWide,
                                           "\xcc\x81", kLeft,    "\x1b[C", kHome,      kEnd,
                                           kDelete,    "\x7f",   "\x15",   "\x17",     "\x0b",
                                           kUp,        "\x1b[B", "\r",     "\x1b[15~", "\x1b[200~"};
    std::uint32_t seed = 12345;
    const auto next = [&seed](std::size_t n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<std::size_t>((seed >> 16) % n);
    };
    for (int run = 0; run < 150; ++run) {
        const int cols = 3 + static_cast<int>(next(9));
        Session s(cols);
        std::string typed;
        for (int step = 0; step < 30; ++step) {
            const std::string &k = keys[next(keys.size())];
            typed += k;
            s.type(k, next(2) == 0);
            if (s.terminal.row(0) != kEarlier) break; // scrolled: the rows are no longer known
            const std::string line(s.editor->line());
            Terminal fresh(cols);
            fresh.write(s.prompt + line);
            ASSERT_EQ(s.terminal.rows(s.prompt_row), fresh.rows(0))
                << "width " << cols << ", typed " << testing::PrintToString(typed);
            Terminal marked(cols);
            marked.write(s.prompt + line.substr(0, s.editor->cursor()) + "#");
            const std::pair<int, int> mark = marked.find('#');
            const std::pair<int, int> cursor = s.terminal.cursor();
            ASSERT_EQ(std::make_pair(cursor.first - s.prompt_row, cursor.second), mark)
                << "width " << cols << ", typed " << testing::PrintToString(typed);
        }
    }
}

} // namespace
