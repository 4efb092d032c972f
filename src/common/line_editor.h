// The editing of a line typed at a terminal: the terminal's bytes in, the line and the bytes that
// show it on the screen out. No input, no output, no clock of its own; whoever drives it reads
// the terminal with its echo and canonical mode off (its signal characters still its own) and
// writes what it is given.
//
//   LineEditor editor(Characters::utf8, keys_from_termios);
//   write(prompt);
//   editor.start(prompt, columns);          // the cursor is just after the prompt
//   for (;;) {
//       read bytes, waiting at most ~50 ms where editor.awaiting_rest(), else without limit;
//       nothing came within that while: editor.pause(), write(editor.output()), read again;
//       LineEditor::Fed fed = editor.feed(bytes);
//       write(editor.output());
//       keep bytes[fed.taken...] for the next prompt's editing;
//       fed.outcome line: editor.line() and a line feed; line_without_feed: editor.line() alone
//       (Ctrl-D within a line); end_of_input: Ctrl-D at an empty line;
//   }
//   the window resized: editor.resize(new_columns); after a stop and a resume, on a fresh row:
//   editor.resume(prompt_shown); then write(editor.output()) each time.
//
// Every call replaces output(). The bytes written are those every VT100-like terminal knows:
// the characters themselves, CR, CR LF, CSI n A / B / C / D (cursor up, down, right, left) and
// CSI J (erase to the end of the screen). The line wraps at the terminal's right margin as the
// terminal wraps it; where it ends exactly at the margin the cursor goes to the next row with
// CR LF, so the terminal's pending wrap never leaves the cursor elsewhere than the editor thinks.
// Typing at the end of the line writes just the character typed, so that a screen reader says
// it; other edits write the line again from the first character changed.
//
// Keys: printable characters are inserted at the cursor; Left, Right, Home, End (and Ctrl-A,
// Ctrl-E), Delete, Backspace (DEL and BS, and the terminal's erase), Ctrl-U and the terminal's
// kill (to the start), Ctrl-W and the terminal's werase (the word before the cursor), Ctrl-K (to
// the end); Up and Down recall the lines handed over before; CR or LF hands the line over; Ctrl-D
// or the terminal's eof ends the input at an empty line and hands the line over without a line
// feed within one. Every other control character and escape sequence (function keys, Alt-chords,
// mouse reports, bracketed paste markers) is taken whole and ignored.
#pragma once

#include "common/charset.h"

#include <cstddef>
#include <string_view>

class LineEditor {
  public:
    // The longest line: what a terminal's canonical mode takes on Linux. Characters beyond it
    // are ignored.
    static constexpr std::size_t kLongestLine = 4095;
    // The longest prompt kept for drawing it again; a longer one is cut.
    static constexpr std::size_t kLongestPrompt = 256;
    // The lines recalled with Up: at most this many, of at most this many bytes in all.
    static constexpr std::size_t kHistoryLines = 100;
    static constexpr std::size_t kHistoryBytes = 16384;

    // The terminal's own editing characters (its c_cc VERASE, VKILL, VWERASE, VEOF), 0 for none
    // (where the terminal has _POSIX_VDISABLE). DEL, BS, Ctrl-U, Ctrl-W and Ctrl-D keep their
    // meaning besides.
    struct Keys {
        unsigned char erase = 0x7f;
        unsigned char kill = 0x15;
        unsigned char werase = 0x17;
        unsigned char eof = 0x04;
    };

    enum class Outcome { editing, line, line_without_feed, end_of_input };
    struct Fed {
        Outcome outcome;
        std::size_t taken; // bytes taken; those after a line's end are the next line's
    };

    explicit LineEditor(Characters characters);
    LineEditor(Characters characters, Keys keys);
    LineEditor(const LineEditor &) = delete;
    LineEditor &operator=(const LineEditor &) = delete;

    // Starts an empty line. prompt is the text on the cursor's row before it, as written there
    // (in the console's character set), and sets the column where the line starts; width is the
    // terminal's number of columns (80 where not above 0).
    void start(std::string_view prompt, int width);

    // Takes bytes typed until a line is handed over or the input ends (then start() comes before
    // the next feed), or all of them.
    Fed feed(std::string_view bytes);

    // An escape sequence has begun and not yet ended: the next byte belongs to it if it comes
    // at once, as a terminal sends a sequence, else Escape was pressed alone.
    bool awaiting_rest() const { return state_ != State::ground && state_ != State::utf8; }
    // No byte came within a short while: the sequence begun is over (Escape alone, ignored).
    void pause();

    // The terminal's width has changed to width columns and the terminal has moved its rows to
    // that width: the line is drawn again.
    void resize(int width);
    // The rows the line was on are gone (a stop, then the shell's own lines) and the cursor is
    // at the start of a row: the prompt (unless prompt_shown) and the line are drawn again.
    void resume(bool prompt_shown);

    // The bytes to write to the terminal now: the last call's.
    std::string_view output() const { return {out_, out_size_}; }
    // The line as edited; once handed over, without its line feed.
    std::string_view line() const { return {line_, size_}; }
    // The cursor's place in the line, in bytes.
    std::size_t cursor() const { return cursor_; }

  private:
    enum class State { ground, utf8, escape, csi, csi_bracket, ss3, mouse };
    enum class Key { none, up, down, left, right, home, end, del };
    struct Spot {
        int row, col;
    };

    Outcome byte(unsigned char ch);
    Outcome ground(unsigned char ch);
    Outcome control(unsigned char ch);
    bool is_key(unsigned char ch) const;
    bool escape(unsigned char ch);
    bool sequence(unsigned char ch);
    void begin_utf8(unsigned char ch);
    bool utf8(unsigned char ch);
    void key(Key k);
    static Key csi_key(int first, bool plain, unsigned char final);

    void insert(const char *bytes, std::size_t n);
    void erase(std::size_t from, std::size_t to);
    void erase_word();
    void set_line(const char *text, std::size_t n);
    void recall(int step);
    Outcome hand_over(Outcome outcome);

    std::size_t char_size(const char *text, std::size_t n, std::size_t i) const;
    int char_width(const char *text, std::size_t n, std::size_t i) const;
    std::size_t cluster_end(std::size_t i) const;
    std::size_t cluster_start(std::size_t i) const;
    bool cluster_boundary(const char *text, std::size_t n, std::size_t i) const;
    Spot advance(Spot s, const char *text, std::size_t n) const;
    Spot spot(const char *text, std::size_t n) const { return advance(prompt_end_, text, n); }

    void update();
    void move(Spot from, Spot to);
    void emit(const char *bytes, std::size_t n);
    void emit_csi(int n, char final);
    void set_width(int width);
    void after_prompt();

    void remember(std::string_view text);
    std::string_view remembered(std::size_t back) const;

    const Characters characters_;
    const Keys keys_;
    int width_ = 80;

    // The escape sequence or UTF-8 character being read.
    State state_ = State::ground;
    bool alt_ = false;        // an Escape came before this sequence: an Alt-chord
    bool plain_ = true;       // the sequence's parameters are digits and semicolons only
    bool params_ = false;     // it has parameters
    int first_ = 0;           // its first number
    bool first_over_ = false; // and that number has ended
    int left_ = 0;            // bytes still to come of a UTF-8 character or a mouse report
    char pending_[4] = {};
    std::size_t pending_size_ = 0;

    char prompt_[kLongestPrompt] = {};
    std::size_t prompt_size_ = 0;
    Spot prompt_end_ = {0, 0};

    char line_[kLongestLine] = {};
    std::size_t size_ = 0;
    std::size_t cursor_ = 0;
    bool done_ = false;

    // What the screen shows after the prompt, and where its cursor is in it.
    char shown_[kLongestLine] = {};
    std::size_t shown_size_ = 0;
    std::size_t shown_cursor_ = 0;

    char out_[kLongestPrompt + kLongestLine + 128] = {};
    std::size_t out_size_ = 0;

    // The lines handed over, oldest first, each ended by a line feed; the line typed before Up.
    char history_[kHistoryBytes] = {};
    std::size_t history_size_ = 0;
    std::size_t history_lines_ = 0;
    std::size_t back_ = 0; // how many lines back the line shown is; 0 is the line typed
    char draft_[kLongestLine] = {};
    std::size_t draft_size_ = 0;
};
