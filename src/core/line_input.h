// The line buffer of standard input: what an entry leaves of a line is there for the next entry
// and the next pass, as a terminal's line input holds it.
//
// Lines are taken from standard input one at a time, whole or in pieces. Where there is no
// keyboard, the closing key is the byte that follows the line taken last, so the rest of that
// line stays for the next entries whatever the key: that line is held whole.
#pragma once

#include "core/console.h"

#include <cstddef>

class LineInput {
  public:
    // The bytes of a line kept in the object itself.
    static constexpr std::size_t kRoom = 256;
    // The longest line held whole: 16 MiB.
    static constexpr std::size_t kLongestLine = std::size_t{16} << 20;

    enum class Lines {
        // Where the closing key comes from a keyboard: a line longer than the capacity is taken
        // in pieces of at most that many bytes, each read when the one before has been taken.
        // Nothing the dialogue does changes (entries take at most four characters, whatever
        // follows is still pending), and an endless line is endless entries in constant memory.
        in_pieces,
        // Where the closing key is the byte after the line: each line is held whole, up to the
        // capacity. A longer line, or one that memory cannot hold, ends the input as a failure.
        whole,
    };

    // The most bytes of one character (a UTF-8 sequence).
    static constexpr std::size_t kLongestCharacter = 4;

    LineInput(Lines lines, std::size_t capacity,
              console::Characters characters = console::Characters::bytes)
        : lines_(lines), capacity_(capacity), characters_(characters) {}
    ~LineInput();
    LineInput(const LineInput &) = delete;
    LineInput &operator=(const LineInput &) = delete;

    // Why the input ended where that was no end of input but a line it could not hold.
    enum class Failure { none, too_long, no_memory };
    Failure failure() const { return failure_; }

    // Takes at most `characters` characters of the pending line, and at most n - 1 bytes, into
    // ins, stopping after the first line feed, and ends them with a NUL; a character is never
    // split between two takes. When nothing is pending, the next line of standard input is taken
    // first (a carriage return just before its line feed is dropped, so a CR LF line reads as an
    // LF line everywhere). Returns the number of bytes taken, 0 at end of input.
    std::size_t take(char *ins, std::size_t n,
                     std::size_t characters = static_cast<std::size_t>(-1));

    // The next byte of standard input after the line taken last, or -1 at end of input.
    int next_byte();

    // True once standard input is known to have ended and nothing is left to take. Looks at
    // standard input without waiting, so input that has ended is found out before a wait.
    bool ended();

  private:
    bool fill(bool wait);
    bool next_line();

    // Bytes read from standard input but not yet part of a line: a read may bring more than
    // one line from a pipe or a file.
    char stream_[4096];
    std::size_t stream_begin_ = 0;
    std::size_t stream_end_ = 0;
    bool stream_ended_ = false;

    bool make_room(std::size_t n);
    bool fail(Failure why);
    std::size_t character_size(const char *p, std::size_t n) const;

    const Lines lines_;
    const std::size_t capacity_;
    const console::Characters characters_;
    Failure failure_ = Failure::none;

    // The current line, [line_, line_ + line_size_), and how much of it has been taken; in
    // own_ or in heap memory of line_room_ bytes. One byte more than the capacity holds the LF
    // of a CR LF before the CR is dropped.
    char own_[kRoom + 1];
    char *line_ = own_;
    std::size_t line_room_ = kRoom + 1;
    std::size_t line_size_ = 0;
    std::size_t line_taken_ = 0;
    bool piece_ = false; // the line is a piece of a longer one, whose next piece follows
};
