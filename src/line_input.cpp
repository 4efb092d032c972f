#include "line_input.h"

#include "console.h"

#include <algorithm>
#include <cstring>

// Makes sure the stream has a byte, reading standard input when it has none; false at end of
// input. Without wait, a read that would have to wait counts as no byte yet.
bool LineInput::fill(bool wait) {
    if (stream_begin_ < stream_end_) return true;
    if (stream_ended_) return false;
    stream_begin_ = stream_end_ = 0;
    if (wait) {
        stream_end_ = console::read_input(stream_, sizeof stream_);
    } else {
        const std::ptrdiff_t n = console::read_input_ready(stream_, sizeof stream_);
        if (n < 0) return false;
        stream_end_ = static_cast<std::size_t>(n);
    }
    stream_ended_ = stream_end_ == 0;
    return !stream_ended_;
}

// Moves the next whole line of the stream into the line; a last line without a line feed is
// still a line. Returns false when the input has ended before any character.
bool LineInput::next_line() {
    line_.clear();
    line_taken_ = 0;
    while (fill(true)) {
        const char *begin = stream_ + stream_begin_;
        const char *end = stream_ + stream_end_;
        const char *lf = std::find(begin, end, '\n');
        bool whole = lf != end;
        const char *stop = whole ? lf + 1 : end;
#ifdef SECONDOGRADO_LINE_CAPACITY
        bool full = false;
        const std::size_t room = FixedLine::capacity - line_.size();
        if (static_cast<std::size_t>(stop - begin) > room) {
            // A piece of a longer line: as much as fits, and the LF of a CR LF that the end of
            // the piece would split, so that the CR is dropped as in a whole line.
            stop = begin + room;
            const bool cr = room > 0 ? stop[-1] == '\r' : line_[line_.size() - 1] == '\r';
            whole = cr && *stop == '\n';
            if (whole) ++stop;
            full = !whole;
        }
#endif
        line_.append(begin, stop);
        stream_begin_ += static_cast<std::size_t>(stop - begin);
#ifdef SECONDOGRADO_LINE_CAPACITY
        if (full) break;
#endif
        if (whole) break;
    }
    const std::size_t n = line_.size();
    if (n >= 2 && line_[n - 1] == '\n' && line_[n - 2] == '\r') line_.erase(n - 2, 1);
    return !line_.empty();
}

std::size_t LineInput::take(char *ins, std::size_t n) {
    if (n == 0) return 0;
    if (line_taken_ == line_.size() && !next_line()) {
        ins[0] = '\0';
        return 0;
    }
    // The line's only line feed is its last character, so taking at most n - 1 characters
    // always stops after the first line feed.
    const std::size_t taken = std::min(n - 1, line_.size() - line_taken_);
    std::memcpy(ins, line_.data() + line_taken_, taken);
    ins[taken] = '\0';
    line_taken_ += taken;
    return taken;
}

int LineInput::next_byte() {
    if (!fill(true)) return -1;
    return static_cast<unsigned char>(stream_[stream_begin_++]);
}

bool LineInput::ended() {
    if (line_taken_ < line_.size()) return false;
    fill(false);
    return stream_ended_;
}
