// The line buffer of standard input: what an entry leaves of a line is there for the next entry
// and the next pass, as a terminal's line input holds it.
//
// Lines are taken whole from standard input, one at a time. Where there is no keyboard, the
// closing key is the byte that follows the line taken last, so the rest of that line stays for
// the next entries whatever the key.
#pragma once

#include <cstddef>

#ifdef SECONDOGRADO_LINE_CAPACITY
// Builds with no heap (DOS) keep the line in a fixed buffer: a longer line is taken in pieces of
// at most this many bytes, each read when the one before has been taken. Where the closing key
// comes from a keyboard, which is always so on DOS, nothing the dialogue does changes: entries
// take at most four characters and whatever follows is still pending.
class FixedLine {
  public:
    static constexpr std::size_t capacity = SECONDOGRADO_LINE_CAPACITY;
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const char *data() const { return text_; }
    char operator[](std::size_t i) const { return text_[i]; }
    void clear() { size_ = 0; }
    void append(const char *begin, const char *end) {
        while (begin != end) text_[size_++] = *begin++;
    }
    void erase(std::size_t i, std::size_t n) {
        for (std::size_t j = i; j + n < size_; ++j) text_[j] = text_[j + n];
        size_ -= n;
    }

  private:
    char text_[capacity + 1]; // and the LF of a CR LF, before the CR is dropped
    std::size_t size_ = 0;
};
#else
#include <string>
#endif

class LineInput {
  public:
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

    // The current line and how much of it has been taken.
#ifdef SECONDOGRADO_LINE_CAPACITY
    FixedLine line_;
#else
    std::string line_;
#endif
    std::size_t line_taken_ = 0;
};
