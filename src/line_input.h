// The line buffer of standard input: what an entry leaves of a line is there for the next entry
// and the next pass, as a terminal's line input holds it.
//
// Lines are taken whole from standard input, one at a time. Where there is no keyboard, the
// closing key is the byte that follows the line taken last, so the rest of that line stays for
// the next entries whatever the key.
#pragma once

#include <cstddef>

class LineInput {
  public:
    // Every line held whole, however long.
    static constexpr std::size_t kWholeLines = static_cast<std::size_t>(-1);

    // Holds at most capacity bytes of a line at a time: a longer line is taken in pieces of at
    // most that many, each read when the one before has been taken. The line is kept in the
    // object up to kRoom bytes and beyond that in memory from the heap; where the heap gives no
    // more (DOS has none), a longer line comes in pieces of what there is. Where the closing key
    // comes from a keyboard nothing the dialogue does changes: entries take at most four
    // characters and whatever follows is still pending.
    explicit LineInput(std::size_t capacity = kWholeLines) : capacity_(capacity) {}
    ~LineInput();
    LineInput(const LineInput &) = delete;
    LineInput &operator=(const LineInput &) = delete;

    // The bytes of a line kept in the object itself.
    static constexpr std::size_t kRoom = 256;

    // Takes at most n - 1 characters of the pending line into ins, stopping after the first line
    // feed, and ends them with a NUL. When nothing is pending, the next line of standard input is
    // taken first (a carriage return just before its line feed is dropped, so a CR LF line reads
    // as an LF line everywhere). Returns the number of characters taken, 0 at end of input.
    std::size_t take(char *ins, std::size_t n);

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

    const std::size_t capacity_;

    // The current line, [line_, line_ + line_size_), and how much of it has been taken; in
    // own_ or in heap memory of line_room_ bytes. One byte more than the capacity holds the LF
    // of a CR LF before the CR is dropped.
    char own_[kRoom + 1];
    char *line_ = own_;
    std::size_t line_room_ = kRoom + 1;
    std::size_t line_size_ = 0;
    std::size_t line_taken_ = 0;
};
