// The line editor's keys: what lines come out of what is typed, one prompt after another, and
// the bytes it writes for the edits a screen reader must hear as they are. The screen those
// bytes make is tested on a terminal emulator (line_editor_screen_test.cpp).
#include "common/line_editor.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
using Outcome = LineEditor::Outcome;

constexpr const char *kLeft = "\x1b[D";
constexpr const char *kRight = "\x1b[C";
constexpr const char *kUp = "\x1b[A";
constexpr const char *kDown = "\x1b[B";
constexpr const char *kHome = "\x1b[H";
constexpr const char *kDelete = "\x1b[3~";

// The keys typed at one prompt after another, as a console drives the editor: what a line hands
// over is fed to the next. Returns each line handed over ("12\n" at Enter, "12" without a line
// feed, "<end>" at the end of input, after which nothing more is fed), then the line being
// edited with its cursor as "[1|2]". With one_by_one, each byte is fed on its own.
std::vector<std::string> lines_of(const std::string &keys, Characters characters = Characters::utf8,
                                  LineEditor::Keys own = LineEditor::Keys(),
                                  bool one_by_one = false) {
    auto editor = std::make_unique<LineEditor>(characters, own);
    editor->start("a:", 80);
    std::vector<std::string> got;
    std::string_view rest = keys;
    while (!rest.empty()) {
        const LineEditor::Fed fed = editor->feed(rest.substr(0, one_by_one ? 1 : rest.size()));
        rest.remove_prefix(fed.taken);
        if (fed.outcome == Outcome::end_of_input) {
            got.push_back("<end>");
            return got;
        }
        if (fed.outcome == Outcome::editing) continue;
        got.push_back(std::string(editor->line()) + (fed.outcome == Outcome::line ? "\n" : ""));
        editor->start("b:", 80);
    }
    std::string line(editor->line());
    got.push_back("[" + line.insert(editor->cursor(), "|") + "]");
    return got;
}

struct Case {
    const char *name;
    std::string keys;
    std::vector<std::string> lines;
};

std::ostream &operator<<(std::ostream &os, const Case &c) {
    return os << c.name;
}

class Editing : public ::testing::TestWithParam<Case> {};

TEST_P(Editing, LinesHandedOver) {
    const Case &c = GetParam();
    EXPECT_EQ(lines_of(c.keys), c.lines) << "all at once";
    EXPECT_EQ(lines_of(c.keys, Characters::utf8, LineEditor::Keys(), true), c.lines)
        << "one byte at a time";
}

const Case kCases[] = {
    {"ArrowMendsTheLine", "12"s + kLeft + "3\r", {"132\n", "[|]"}},
    {"RightAfterLeft", "12"s + kLeft + kLeft + kRight + "3", {"[13|2]"}},
    {"LineFeedIsEnter", "7\n8", {"7\n", "[8|]"}},
    {"EnterHandsTheWholeLine", "123"s + kHome + "\r", {"123\n", "[|]"}},
    {"DeleteAtTheCursor", "123"s + kHome + kDelete + kDelete, {"[|3]"}},
    {"DeleteAtTheEndNothing", "12"s + kDelete, {"[12|]"}},
    {"BackspaceBothCodes", "123\x7f\x08", {"[1|]"}},
    {"BackspaceAtTheStartNothing", "12"s + kHome + "\x7f", {"[|12]"}},
    {"KillToTheStart", "123"s + kLeft + "\x15", {"[|3]"}},
    {"KillToTheEnd", "123"s + kLeft + kLeft + "\x0b", {"[1|]"}},
    {"WordBeforeTheCursor", "aa bb  \x17", {"[aa |]"}},
    {"WordUpToTheCursor", "aa bb"s + kLeft + "\x17", {"[aa |b]"}},
    {"WordAtTheStart", "aa\x17\x17", {"[|]"}},
    {"CtrlDAtAnEmptyLineEnds", "\x04", {"<end>"}},
    {"CtrlDWithinALineHandsItOver", "12\x04\x04", {"12", "<end>"}},
    {"CtrlDInTheMiddleHandsItAll", "12"s + kLeft + "\x04", {"12", "[|]"}},
    {"ControlCharactersIgnored", "1\t\0\x02\x07\x0e\x10\x1a\x1c"s + "2", {"[12|]"}},
    {"FunctionKeysIgnored",
     "1\x1bOP\x1b[15~\x1b[15;2~\x1b[24~\x1b[[A\x1b[2~\x1b[5~\x1b[6~\x1bOM2",
     {"[12|]"}},
    {"AltChordsIgnored", "1\x1bx\x1b\x7f\x1b\r\x1b\xc3\xa9\x1b\x1b[A\x1b\x1bOD2", {"[12|]"}},
    {"MouseReportsIgnored",
     "1\x1b[M !!\x1b[M\xff\x80\r\x1b[<0;3;4M\x1b[<0;3;4m\x1b[32;3;4M2",
     {"[12|]"}},
    {"OtherSequencesIgnored", "1\x1b[?1;2c\x1b[12;3R\x1b[I\x1b[O\x1b[1;5P\x1b[200;1~2", {"[12|]"}},
    {"ModifiedArrowsMove", "12\x1b[1;5D\x1b[1;3D3", {"[3|12]"}},
    {"CutShortSequenceDropped", "1\x1b[12\r", {"1\n", "[|]"}},
    {"BracketedPasteMarkersNeverInALine",
     "\x1b[200~1\r-3\r2\r\x1b[201~",
     {"1\n", "-3\n", "2\n", "[|]"}},
    {"PasteTakenAfterTheLine", "1\r-3\r2", {"1\n", "-3\n", "[2|]"}},
    {"UnicodeInsertedWhole", "\xc3\xa9"s + kLeft + "a", {"[a|\xc3\xa9]"}},
    {"WideCharacterStepped",
     "\xe6\x97\xa5\xe6\x9c\xac"s + kLeft + "x",
     {"[\xe6\x97\xa5x|\xe6\x9c\xac]"}},
    {"AccentWithItsLetter", "xe\xcc\x81"s + kLeft + "y", {"[xy|e\xcc\x81]"}},
    {"BackspaceTakesTheAccentedLetter", "xe\xcc\x81\x7f", {"[x|]"}},
    {"DeleteTakesTheAccentedLetter", "e\xcc\x81x"s + kHome + kDelete, {"[|x]"}},
    {"AccentWithNoLetterIgnored", "\xcc\x81"s + "1", {"[1|]"}},
    {"MalformedUtf8Ignored",
     "\xc3(\x80\xbf\xc0\xaf\xed\xa0\x80\xf4\x90\x80\x80\xf8\x88\x80\x80\x80\xff)",
     {"[()|]"}},
    {"Utf8ControlsIgnored",
     "1\xc2\x85\xc2\x9b\xe2\x80\xae\xe2\x80\xa8\xef\xbf\xbd"
     "2",
     {"[12|]"}},
    {"HistoryUpRecalls", "1\r22\r"s + kUp, {"1\n", "22\n", "[22|]"}},
    {"HistoryUpTwice", "1\r22\r"s + kUp + kUp + kUp, {"1\n", "22\n", "[1|]"}},
    {"HistoryDownBackToTheLineTyped", "1\r5"s + kUp + kDown + kDown, {"1\n", "[5|]"}},
    {"HistoryEditOfARecallNotKept", "1\r"s + kUp + "2" + kDown + kUp, {"1\n", "[1|]"}},
    {"HistoryNoDuplicateOfTheLast", "0\r1\r1\r"s + kUp + kUp, {"0\n", "1\n", "1\n", "[0|]"}},
    {"HistoryNoEmptyLines", "1\r\r"s + kUp, {"1\n", "\n", "[1|]"}},
    {"HistoryOfLinesWithoutFeed", "3\x04"s + kUp, {"3", "[3|]"}},
    {"HistoryRecalledLineHandedOver", "4\r"s + kUp + "5\r", {"4\n", "45\n", "[|]"}},
    {"HistoryLeftInTheFirstLine", ""s + kUp + kDown + "1", {"[1|]"}},
};

INSTANTIATE_TEST_SUITE_P(Keys, Editing, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &param) {
                             return std::string(param.param.name);
                         });

// Home and End in the encodings terminals send, and Ctrl-A and Ctrl-E.
TEST(LineEditor, HomeAndEndEveryEncoding) {
    for (const char *home : {"\x1b[H", "\x1b[1~", "\x1b[7~", "\x1bOH", "\x1b[1;2H", "\x01"})
        for (const char *end : {"\x1b[F", "\x1b[4~", "\x1b[8~", "\x1bOF", "\x1b[1;5F", "\x05"}) {
            const std::vector<std::string> want = {"1234\n", "[|]"};
            EXPECT_EQ(lines_of("23"s + home + "1" + end + "4\r"), want) << home << " " << end;
        }
}

// The application cursor keys (SS3) move as the normal ones do.
TEST(LineEditor, ApplicationCursorKeys) {
    EXPECT_EQ(lines_of("1\r23\x1bOD\x1bOD\x1bOC\x1bOA"), (std::vector<std::string>{"1\n", "[1|]"}));
}

// The terminal's own editing characters, wherever they are set, and the usual ones besides.
TEST(LineEditor, TerminalsOwnCharacters) {
    LineEditor::Keys own;
    own.erase = '#';
    own.kill = '@';
    own.werase = 0x12;
    own.eof = 0x1a;
    const auto lines = [&own](const std::string &keys) {
        return lines_of(keys, Characters::utf8, own);
    };
    EXPECT_EQ(lines("12#3"), (std::vector<std::string>{"[13|]"}));
    EXPECT_EQ(lines("12@3"), (std::vector<std::string>{"[3|]"}));
    EXPECT_EQ(lines("1 2\x12"), (std::vector<std::string>{"[1 |]"}));
    EXPECT_EQ(lines("4\x1a\x1a"), (std::vector<std::string>{"4", "<end>"}));
    EXPECT_EQ(lines("12\x7f\x15"
                    "5\x04"),
              (std::vector<std::string>{"5", "[|]"}));
    LineEditor::Keys none;
    none.erase = none.kill = none.werase = none.eof = 0;
    EXPECT_EQ(lines_of("1\0"s + "2\x7f\x04", Characters::utf8, none),
              (std::vector<std::string>{"1", "[|]"}));
}

// In a single-byte character set every byte from 0xa0 is a character; the C1 controls are not.
TEST(LineEditor, SingleByteCharacters) {
    EXPECT_EQ(lines_of("a\xe9"s + kLeft + "b\x85\x9b\xff", Characters::bytes),
              (std::vector<std::string>{"[ab\xff|\xe9]"}));
    EXPECT_EQ(lines_of("\xc3\xa9\x7f", Characters::bytes), (std::vector<std::string>{"[\xc3|]"}));
}

// Escape alone is told from a sequence's start by the pause after it.
TEST(LineEditor, EscapeAloneAfterAPause) {
    LineEditor editor(Characters::utf8);
    editor.start("a:", 80);
    for (const char *begun : {"\x1b", "[", "1", ";"}) {
        editor.feed(begun);
        EXPECT_TRUE(editor.awaiting_rest()) << begun;
    }
    editor.feed("5D");
    EXPECT_FALSE(editor.awaiting_rest());
    editor.feed("1\x1b");
    editor.pause();
    EXPECT_FALSE(editor.awaiting_rest());
    EXPECT_EQ(editor.output(), "");
    editor.feed("[D");
    EXPECT_EQ(editor.line(), "1[D");
    editor.feed("\x1b[");
    editor.pause();
    editor.feed("A");
    EXPECT_EQ(editor.line(), "1[DA");
}

// A line takes at most kLongestLine bytes; what is typed beyond is ignored.
TEST(LineEditor, LongestLine) {
    const std::vector<std::string> got =
        lines_of(std::string(LineEditor::kLongestLine + 10, '7') + kHome + "8\x7f" + kLeft + "\r");
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], std::string(LineEditor::kLongestLine, '7') + "\n");
}

// The lines recalled: the last kHistoryLines, and no more than kHistoryBytes.
TEST(LineEditor, HistoryBounded) {
    std::string keys;
    for (int i = 0; i <= 100; ++i) keys += std::to_string(i) + "\r";
    for (int i = 0; i <= 101; ++i) keys += kUp;
    EXPECT_EQ(lines_of(keys).back(), "[1|]");
    keys.clear();
    for (char c : {'a', 'b', 'c', 'd', 'e'}) keys += std::string(4000, c) + "\r";
    for (int i = 0; i < 5; ++i) keys += kUp;
    EXPECT_EQ(lines_of(keys).back(), "[" + std::string(4000, 'b') + "|]");
}

// The bytes of the common edits: typing at the end writes the character alone, so that a
// screen reader says it and no more; sequences ignored write nothing.
TEST(LineEditor, BytesOfTheCommonEdits) {
    LineEditor editor(Characters::utf8);
    editor.start("a:", 80);
    struct Step {
        std::string keys, output;
    };
    const Step steps[] = {
        {"1", "1"},
        {"2", "2"},
        {"\xc3\xa9", "\xc3\xa9"},
        {"\xe6\x97\xa5", "\xe6\x97\xa5"},
        {"\x7f", "\x1b[2D\x1b[J"},
        {"\x7f", "\x1b[1D\x1b[J"},
        {kLeft, "\x1b[1D"},
        {kRight, "\x1b[1C"},
        {"\x1b[15~\x1b[200~\x1b[201~\x1bx\x1b[<0;1;1M", ""},
        {"3", "3"},
        {"\r", "\r\n"},
    };
    for (const Step &s : steps) {
        editor.feed(s.keys);
        EXPECT_EQ(editor.output(), s.output) << s.keys;
    }
    editor.start("b:", 80);
    editor.feed("\x04");
    EXPECT_EQ(editor.output(), "");
}

} // namespace
