#include "common/line_editor.h"

#include "common/utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

struct Range {
    std::uint32_t first, last;
};

// Characters that take no column: combining marks of the common scripts, zero-width spaces and
// joiners, variation selectors. A small table, not all of Unicode's.
constexpr Range kZeroWidth[] = {
    {0x0300, 0x036f}, {0x0483, 0x0489}, {0x0591, 0x05bd},  {0x05bf, 0x05bf}, {0x05c1, 0x05c2},
    {0x05c4, 0x05c5}, {0x05c7, 0x05c7}, {0x0610, 0x061a},  {0x064b, 0x065f}, {0x0670, 0x0670},
    {0x06d6, 0x06dc}, {0x06df, 0x06e4}, {0x06e7, 0x06e8},  {0x06ea, 0x06ed}, {0x1ab0, 0x1aff},
    {0x1dc0, 0x1dff}, {0x200b, 0x200d}, {0x2060, 0x2060},  {0x20d0, 0x20ff}, {0xfe00, 0xfe0f},
    {0xfe20, 0xfe2f}, {0xfeff, 0xfeff}, {0xe0100, 0xe01ef}};

// East Asian wide characters, and the emoji terminals show in two columns.
constexpr Range kWide[] = {
    {0x1100, 0x115f},   {0x2329, 0x232a},   {0x2e80, 0x303e},  {0x3041, 0x33ff}, {0x3400, 0x4dbf},
    {0x4e00, 0x9fff},   {0xa000, 0xa4cf},   {0xa960, 0xa97f},  {0xac00, 0xd7a3}, {0xf900, 0xfaff},
    {0xfe10, 0xfe19},   {0xfe30, 0xfe6f},   {0xff00, 0xff60},  {0xffe0, 0xffe6}, {0x1f300, 0x1f64f},
    {0x1f900, 0x1f9ff}, {0x20000, 0x2fffd}, {0x30000, 0x3fffd}};

// Controls and the characters that change the direction or the lines of the text around them:
// none of them is part of a line.
constexpr Range kNoCharacter[] = {{0x0000, 0x001f}, {0x007f, 0x009f}, {0x200e, 0x200f},
                                  {0x2028, 0x202e}, {0x2066, 0x2069}, {0xfffd, 0xfffd}};

template <std::size_t N> bool in(const Range (&table)[N], std::uint32_t cp) {
    return std::any_of(table, table + N,
                       [cp](const Range &r) { return cp >= r.first && cp <= r.last; });
}

// The columns a character takes on the screen, -1 for what is no character of a line.
int width_of(std::uint32_t cp) {
    if (in(kNoCharacter, cp)) return -1;
    if (in(kZeroWidth, cp)) return 0;
    return in(kWide, cp) ? 2 : 1;
}

} // namespace

LineEditor::LineEditor(Characters characters) : LineEditor(characters, Keys()) {}

LineEditor::LineEditor(Characters characters, Keys keys) : characters_(characters), keys_(keys) {}

void LineEditor::start(std::string_view prompt, int width) {
    std::size_t n = std::min(prompt.size(), kLongestPrompt);
    while (characters_ == Characters::utf8 && n > 0 && n < prompt.size() &&
           utf8::continues(static_cast<unsigned char>(prompt[n])))
        --n;
    prompt.copy(prompt_, n);
    prompt_size_ = n;
    set_width(width);
    size_ = cursor_ = shown_size_ = shown_cursor_ = 0;
    back_ = 0;
    done_ = false;
    state_ = State::ground;
    out_size_ = 0;
    after_prompt();
}

LineEditor::Fed LineEditor::feed(std::string_view bytes) {
    out_size_ = 0;
    if (done_) return {Outcome::editing, 0};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const Outcome outcome = byte(static_cast<unsigned char>(bytes[i]));
        if (outcome != Outcome::editing) return {outcome, i + 1};
    }
    update();
    return {Outcome::editing, bytes.size()};
}

void LineEditor::pause() {
    out_size_ = 0;
    if (awaiting_rest()) state_ = State::ground;
}

void LineEditor::resize(int width) {
    out_size_ = 0;
    set_width(width);
    if (done_) return;
    // The terminal has moved the rows to the new width, the cursor with them.
    move(spot(shown_, shown_cursor_), prompt_end_);
    emit("\x1b[J", 3);
    shown_size_ = shown_cursor_ = 0;
    update();
}

void LineEditor::resume(bool prompt_shown) {
    out_size_ = 0;
    if (done_) return;
    if (!prompt_shown) emit(prompt_, prompt_size_);
    after_prompt();
    shown_size_ = shown_cursor_ = 0;
    update();
}

// Reading the keys.

LineEditor::Outcome LineEditor::byte(unsigned char ch) {
    switch (state_) {
    case State::ground:
        return ground(ch);
    case State::utf8:
        if (utf8(ch)) return Outcome::editing;
        break;
    case State::mouse:
        if (--left_ == 0) state_ = State::ground;
        return Outcome::editing;
    case State::escape:
        if (escape(ch)) return Outcome::editing;
        break;
    default:
        if (sequence(ch)) return Outcome::editing;
        break;
    }
    // A byte no sequence has: the one cut short is dropped and the byte read afresh.
    state_ = State::ground;
    return ground(ch);
}

LineEditor::Outcome LineEditor::ground(unsigned char ch) {
    alt_ = false;
    if (ch == 0x1b) {
        state_ = State::escape;
        return Outcome::editing;
    }
    if (ch < 0x20 || ch == 0x7f || is_key(ch)) return control(ch);
    const char c = static_cast<char>(ch);
    if (characters_ == Characters::bytes) {
        if (ch >= 0xa0 || ch < 0x80) insert(&c, 1);
    } else if (ch < 0x80) {
        insert(&c, 1);
    } else {
        begin_utf8(ch);
    }
    return Outcome::editing;
}

bool LineEditor::is_key(unsigned char ch) const {
    return ch != 0 &&
           (ch == keys_.erase || ch == keys_.kill || ch == keys_.werase || ch == keys_.eof);
}

LineEditor::Outcome LineEditor::control(unsigned char ch) {
    const auto is = [ch](unsigned char own, unsigned char fixed) {
        return (own != 0 && ch == own) || ch == fixed;
    };
    if (is(keys_.erase, 0x7f) || ch == 0x08) {
        erase(cluster_start(cursor_), cursor_);
    } else if (is(keys_.kill, 0x15)) {
        erase(0, cursor_);
    } else if (is(keys_.werase, 0x17)) {
        erase_word();
    } else if (is(keys_.eof, 0x04)) {
        if (size_ > 0) return hand_over(Outcome::line_without_feed);
        done_ = true;
        update();
        return Outcome::end_of_input;
    } else if (ch == '\r' || ch == '\n') {
        return hand_over(Outcome::line);
    } else if (ch == 0x01) {
        cursor_ = 0;
    } else if (ch == 0x05) {
        cursor_ = size_;
    } else if (ch == 0x0b) {
        erase(cursor_, size_);
    }
    return Outcome::editing;
}

bool LineEditor::escape(unsigned char ch) {
    if (ch == '[' || ch == 'O') {
        state_ = ch == '[' ? State::csi : State::ss3;
        plain_ = true;
        params_ = first_over_ = false;
        first_ = 0;
    } else if (ch == 0x1b) {
        alt_ = true; // Escape, then a key's sequence: Alt with that key
    } else if (characters_ == Characters::utf8 && ch >= 0x80) {
        alt_ = true; // Alt with a character, whose other bytes are taken with it
        begin_utf8(ch);
    } else {
        state_ = State::ground; // Alt with a key of one byte
    }
    return true;
}

// The bytes of a CSI (ESC [) or SS3 (ESC O) sequence after its introducer: parameters (0x30 to
// 0x3f), intermediates (0x20 to 0x2f) and the final byte. The Linux console's function keys are
// ESC [ [ and a letter; an old mouse report, ESC [ M and three bytes.
bool LineEditor::sequence(unsigned char ch) {
    if (state_ == State::csi_bracket) {
        state_ = State::ground;
        return ch >= 0x40 && ch <= 0x7e;
    }
    if (state_ == State::csi && ch == '[' && !params_) {
        state_ = State::csi_bracket;
    } else if (ch >= '0' && ch <= '9') {
        params_ = true;
        if (!first_over_ && first_ < 10000) first_ = first_ * 10 + (ch - '0');
    } else if (ch == ';') {
        params_ = first_over_ = true;
    } else if (ch >= 0x20 && ch <= 0x3f) {
        params_ = true;
        plain_ = false;
    } else if (ch >= 0x40 && ch <= 0x7e) {
        const bool csi = state_ == State::csi;
        state_ = State::ground;
        if (csi && ch == 'M' && !params_) {
            state_ = State::mouse;
            left_ = 3;
        } else if (!alt_ && (csi || ch != '~')) {
            key(csi_key(first_, plain_, ch));
        }
    } else {
        return false;
    }
    return true;
}

// A UTF-8 character's lead byte; any other byte from 0x80 is none and is ignored.
void LineEditor::begin_utf8(unsigned char ch) {
    state_ = State::ground;
    if (ch < 0xc2 || ch > 0xf4) return;
    pending_[0] = static_cast<char>(ch);
    pending_size_ = 1;
    left_ = static_cast<int>(utf8::announced(ch)) - 1;
    state_ = State::utf8;
}

bool LineEditor::utf8(unsigned char ch) {
    if (!utf8::continues(ch)) return false;
    pending_[pending_size_++] = static_cast<char>(ch);
    if (--left_ > 0) return true;
    state_ = State::ground;
    if (!alt_) insert(pending_, pending_size_);
    return true;
}

// The editing key a sequence is, from its final byte, or from its number where that is '~'
// (the VT220's and rxvt's Home, Delete and End). Modifiers (ESC [ 1 ; 5 D) change nothing.
LineEditor::Key LineEditor::csi_key(int first, bool plain, unsigned char final) {
    if (!plain) return Key::none;
    if (final == '~') {
        return first == 1 || first == 7   ? Key::home
               : first == 4 || first == 8 ? Key::end
               : first == 3               ? Key::del
                                          : Key::none;
    }
    constexpr char kFinals[] = "ABCDHF";
    constexpr Key kKeys[] = {Key::up, Key::down, Key::right, Key::left, Key::home, Key::end};
    for (std::size_t i = 0; i < sizeof kKeys / sizeof kKeys[0]; ++i)
        if (final == kFinals[i]) return kKeys[i];
    return Key::none;
}

void LineEditor::key(Key k) {
    switch (k) {
    case Key::left:
        cursor_ = cluster_start(cursor_);
        break;
    case Key::right:
        cursor_ = cluster_end(cursor_);
        break;
    case Key::home:
        cursor_ = 0;
        break;
    case Key::end:
        cursor_ = size_;
        break;
    case Key::del:
        erase(cursor_, cluster_end(cursor_));
        break;
    case Key::up:
        recall(1);
        break;
    case Key::down:
        recall(-1);
        break;
    case Key::none:
        break;
    }
}

// Editing the line. A character on the screen is one that takes columns with the zero-width ones
// after it (an accent typed after its letter): the cursor moves over it whole and it goes whole.

void LineEditor::insert(const char *bytes, std::size_t n) {
    const int width = characters_ == Characters::utf8 ? width_of(utf8::code_point(bytes, n)) : 1;
    if (width < 0 || (width == 0 && cursor_ == 0) || size_ + n > kLongestLine) return;
    std::memmove(line_ + cursor_ + n, line_ + cursor_, size_ - cursor_);
    std::memcpy(line_ + cursor_, bytes, n);
    size_ += n;
    cursor_ += n;
}

void LineEditor::erase(std::size_t from, std::size_t to) {
    std::memmove(line_ + from, line_ + to, size_ - to);
    size_ -= to - from;
    cursor_ = from;
}

void LineEditor::erase_word() {
    std::size_t from = cursor_;
    while (from > 0 && line_[from - 1] == ' ') --from;
    while (from > 0 && line_[from - 1] != ' ') --from;
    erase(from, cursor_);
}

void LineEditor::set_line(const char *text, std::size_t n) {
    std::memcpy(line_, text, n);
    size_ = cursor_ = n;
}

// Up (step 1) and Down (step -1) through the lines handed over; the line typed is kept aside
// while an earlier one is shown.
void LineEditor::recall(int step) {
    if ((step > 0 && back_ == history_lines_) || (step < 0 && back_ == 0)) return;
    if (back_ == 0) {
        std::memcpy(draft_, line_, size_);
        draft_size_ = size_;
    }
    back_ = step > 0 ? back_ + 1 : back_ - 1;
    if (back_ == 0) {
        set_line(draft_, draft_size_);
    } else {
        const std::string_view earlier = remembered(back_);
        set_line(earlier.data(), earlier.size());
    }
}

LineEditor::Outcome LineEditor::hand_over(Outcome outcome) {
    cursor_ = size_;
    update();
    // Where the line ends at the right margin the cursor is at the next row's start already.
    const Spot end = spot(line_, size_);
    if (outcome == Outcome::line && !(end.col == 0 && end.row > 0)) emit("\r\n", 2);
    remember({line_, size_});
    done_ = true;
    return outcome;
}

void LineEditor::remember(std::string_view text) {
    if (text.empty() || text.size() >= kHistoryBytes) return;
    if (history_lines_ > 0 && remembered(1) == text) return;
    while (history_lines_ == kHistoryLines || history_size_ + text.size() + 1 > kHistoryBytes) {
        const auto *end = static_cast<const char *>(std::memchr(history_, '\n', history_size_));
        const std::size_t oldest = static_cast<std::size_t>(end - history_) + 1;
        std::memmove(history_, history_ + oldest, history_size_ - oldest);
        history_size_ -= oldest;
        --history_lines_;
    }
    text.copy(history_ + history_size_, text.size());
    history_size_ += text.size();
    history_[history_size_++] = '\n';
    ++history_lines_;
}

// The line handed over `back` lines ago, 1 the last; back is at most the number of lines.
std::string_view LineEditor::remembered(std::size_t back) const {
    std::size_t end = history_size_ - 1; // the last line's line feed
    for (;;) {
        std::size_t start = end;
        while (start > 0 && history_[start - 1] != '\n') --start;
        if (--back == 0) return {history_ + start, end - start};
        end = start - 1;
    }
}

// Characters and their places on the screen.

std::size_t LineEditor::char_size(const char *text, std::size_t n, std::size_t i) const {
    return characters_ == Characters::utf8 ? utf8::character_size(text + i, n - i) : 1;
}

int LineEditor::char_width(const char *text, std::size_t n, std::size_t i) const {
    if (characters_ == Characters::bytes) return 1;
    return std::max(width_of(utf8::code_point(text + i, char_size(text, n, i))), 0);
}

std::size_t LineEditor::cluster_end(std::size_t i) const {
    if (i >= size_) return size_;
    i += char_size(line_, size_, i);
    while (i < size_ && char_width(line_, size_, i) == 0) i += char_size(line_, size_, i);
    return i;
}

std::size_t LineEditor::cluster_start(std::size_t i) const {
    while (i > 0) {
        --i;
        if (cluster_boundary(line_, size_, i)) break;
    }
    return i;
}

bool LineEditor::cluster_boundary(const char *text, std::size_t n, std::size_t i) const {
    if (i >= n) return true;
    if (characters_ == Characters::bytes) return true;
    return !utf8::continues(static_cast<unsigned char>(text[i])) && char_width(text, n, i) != 0;
}

// Where the cursor is after text[0, n), from s: the terminal wraps a character that would pass
// the right margin to the next row, and one that ends at the margin leaves the cursor there.
LineEditor::Spot LineEditor::advance(Spot s, const char *text, std::size_t n) const {
    for (std::size_t i = 0; i < n; i += char_size(text, n, i)) {
        const int width = char_width(text, n, i);
        if (width == 0) continue;
        if (s.col + width > width_) s = {s.row + 1, 0};
        s.col += width;
        if (s.col >= width_) s = {s.row + 1, 0};
    }
    return s;
}

// The screen.

void LineEditor::set_width(int width) {
    width_ = width > 0 ? width : 80;
    prompt_end_ = advance({0, 0}, prompt_, prompt_size_);
}

// A prompt that ends at the right margin leaves the terminal's cursor there, waiting to wrap:
// it goes to the next row, where the line starts.
void LineEditor::after_prompt() {
    if (prompt_size_ > 0 && prompt_end_.col == 0 && prompt_end_.row > 0) emit("\r\n", 2);
}

// Makes the screen show the line and its cursor: from the first character that differs from
// what is shown, the rest is written again, after erasing what was there where the line is not
// just longer.
void LineEditor::update() {
    std::size_t same = 0;
    while (same < std::min(size_, shown_size_) && line_[same] == shown_[same]) ++same;
    while (same > 0 &&
           !(cluster_boundary(line_, size_, same) && cluster_boundary(shown_, shown_size_, same)))
        --same;
    const Spot from = spot(shown_, shown_cursor_);
    if (same == size_ && same == shown_size_) {
        move(from, spot(line_, cursor_));
    } else {
        move(from, spot(line_, same));
        if (same < shown_size_) emit("\x1b[J", 3);
        emit(line_ + same, size_ - same);
        const Spot end = spot(line_, size_);
        if (same < size_ && end.col == 0) emit("\r\n", 2);
        move(end, spot(line_, cursor_));
        std::memcpy(shown_, line_, size_);
        shown_size_ = size_;
    }
    shown_cursor_ = cursor_;
}

void LineEditor::move(Spot from, Spot to) {
    if (to.row < from.row) emit_csi(from.row - to.row, 'A');
    if (to.row > from.row) emit_csi(to.row - from.row, 'B');
    if (to.col < from.col) emit_csi(from.col - to.col, 'D');
    if (to.col > from.col) emit_csi(to.col - from.col, 'C');
}

void LineEditor::emit_csi(int n, char final) {
    char text[16] = {'\x1b', '['};
    char digits[12];
    std::size_t count = 0;
    for (unsigned v = static_cast<unsigned>(n); count == 0 || v > 0; v /= 10)
        digits[count++] = static_cast<char>('0' + v % 10);
    std::size_t size = 2;
    while (count > 0) text[size++] = digits[--count];
    text[size++] = final;
    emit(text, size);
}

void LineEditor::emit(const char *bytes, std::size_t n) {
    n = std::min(n, sizeof out_ - out_size_);
    std::memcpy(out_ + out_size_, bytes, n);
    out_size_ += n;
}
