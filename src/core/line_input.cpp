#include "core/line_input.h"

#include "common/utf8.h"
#include "core/console.h"

#include <algorithm>
#include <cstdlib>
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

LineInput::~LineInput() {
    if (line_ != own_) std::free(line_);
}

// Makes room for n bytes of line, keeping what it holds; false where there is no more memory.
bool LineInput::make_room(std::size_t n) {
    if (n <= line_room_) return true;
    std::size_t room = line_room_;
    while (room < n) room = room > static_cast<std::size_t>(-1) / 2 ? n : 2 * room;
    char *more = static_cast<char *>(std::realloc(line_ == own_ ? nullptr : line_, room));
    if (more == nullptr) return false;
    if (line_ == own_) std::memcpy(more, own_, line_size_);
    line_ = more;
    line_room_ = room;
    return true;
}

// The bytes of the character at p, of the n there: one in a single-byte set, else as UTF-8 has
// it, where a byte that belongs to no character is a character of its own.
std::size_t LineInput::character_size(const char *p, std::size_t n) const {
    if (characters_ == console::Characters::bytes) return n == 0 ? 0 : 1;
    return utf8::character_size(p, n);
}

bool LineInput::fail(Failure why) {
    failure_ = why;
    // Nothing more is read: no later entry may take what follows the line.
    stream_ended_ = true;
    stream_begin_ = stream_end_ = 0;
    line_size_ = 0;
    return false;
}

// Moves the next line of the stream into the line: whole, or its next piece; a last line without
// a line feed is still a line. Returns false when the input has ended before any character, or
// where a whole line cannot be held.
bool LineInput::next_line() {
    line_size_ = 0;
    line_taken_ = 0;
    piece_ = false;
    while (fill(true)) {
        const char *begin = stream_ + stream_begin_;
        const char *end = stream_ + stream_end_;
        const char *lf = std::find(begin, end, '\n');
        bool whole = lf != end;
        const char *stop = whole ? lf + 1 : end;
        std::size_t n = static_cast<std::size_t>(stop - begin);
        // Room for what the line may hold, and one byte more for the LF of a CR LF.
        const bool room = make_room(std::min(line_size_ + n, capacity_) + 1);
        bool full = false;
        if (lines_ == Lines::whole) {
            if (!room) return fail(Failure::no_memory);
            if (line_size_ + n > capacity_ + (whole ? 1 : 0)) return fail(Failure::too_long);
        } else if (n > std::min(capacity_, line_room_ - 1) - line_size_) {
            // A piece of a longer line: as much as fits, and the LF of a CR LF that the end of
            // the piece would split, so that the CR is dropped as in a whole line.
            std::size_t left = std::min(capacity_, line_room_ - 1) - line_size_;
            // Never within a character: the piece ends before the one the cut would split.
            for (std::size_t back = 1; back <= left && back < kLongestCharacter; ++back) {
                const std::size_t at = left - back;
                if (at + character_size(begin + at, static_cast<std::size_t>(end - begin) - at) >
                    left) {
                    left = at;
                    break;
                }
            }
            stop = begin + left;
            const bool cr = left > 0 ? stop[-1] == '\r' : line_[line_size_ - 1] == '\r';
            whole = cr && *stop == '\n';
            if (whole) ++stop;
            full = !whole;
            piece_ = full;
            n = static_cast<std::size_t>(stop - begin);
        }
        std::memcpy(line_ + line_size_, begin, n);
        line_size_ += n;
        stream_begin_ += n;
        if (full || whole) break;
    }
    const std::size_t n = line_size_;
    if (n >= 2 && line_[n - 1] == '\n' && line_[n - 2] == '\r') {
        line_[n - 2] = '\n';
        --line_size_;
    }
    return line_size_ != 0;
}

std::size_t LineInput::take(char *ins, std::size_t n, std::size_t characters) {
    if (n == 0) return 0;
    if (line_taken_ == line_size_ && !next_line()) {
        ins[0] = '\0';
        return 0;
    }
    // The line's only line feed is its last character. An entry goes on into the next piece of a
    // line as it would in the whole line; pieces never end within a character.
    std::size_t taken = 0;
    for (std::size_t k = 0; k < characters; ++k) {
        if (line_taken_ == line_size_ && !(piece_ && next_line())) break;
        const std::size_t size = character_size(line_ + line_taken_, line_size_ - line_taken_);
        if (taken + size > n - 1) break;
        std::memcpy(ins + taken, line_ + line_taken_, size);
        taken += size;
        line_taken_ += size;
        if (ins[taken - 1] == '\n') break;
    }
    ins[taken] = '\0';
    return taken;
}

int LineInput::next_byte() {
    if (!fill(true)) return -1;
    return static_cast<unsigned char>(stream_[stream_begin_++]);
}

bool LineInput::ended() {
    if (line_taken_ < line_size_) return false;
    fill(false);
    return stream_ended_;
}
