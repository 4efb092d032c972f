// PUTKEYS.COM, the tests' keyboard: puts keys into the BIOS keyboard buffer, as if typed.
//
//   PUTKEYS 3920 011B ...   each key as four hex digits, scan code then character code;
//                           status 1 where the buffer (15 keys) is full
//   PUTKEYS /C LABEL        writes "LABEL N" with N the number of keys still in the buffer,
//                           and empties it
#include "services.h"

namespace {

int hex(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

bool key_waiting() {
    dos::Regs r;
    r.eax = 0x1100;
    dos::int16(r);
    return !(r.flags & dos::kZero);
}

void write(const char *s, std::size_t n) {
    dos::write(dos::kStdout, s, static_cast<std::uint16_t>(n));
}

} // namespace

int main() {
    std::size_t n;
    const char *s = dos::command_tail(&n);
    std::size_t i = 0;
    while (i < n && s[i] == ' ') ++i;
    if (i + 1 < n && s[i] == '/' && (s[i + 1] == 'C' || s[i + 1] == 'c')) {
        i += 2;
        while (i < n && s[i] == ' ') ++i;
        int left = 0;
        while (key_waiting()) {
            dos::Regs r;
            r.eax = 0x1000;
            dos::int16(r);
            ++left;
        }
        char count[8];
        std::size_t k = sizeof count;
        do {
            count[--k] = static_cast<char>('0' + left % 10);
            left /= 10;
        } while (left > 0);
        write(s + i, n - i);
        write(" ", 1);
        write(count + k, sizeof count - k);
        write("\r\n", 2);
        return 0;
    }
    while (i < n) {
        std::uint32_t word = 0;
        int digits = 0;
        for (; i < n && hex(s[i]) >= 0; ++i, ++digits)
            word = word << 4 | static_cast<std::uint32_t>(hex(s[i]));
        if (digits != 4) return 2;
        dos::Regs r;
        r.eax = 0x0500;
        r.ecx = word;
        dos::int16(r);
        if (r.eax & 0xff) return 1; // the buffer is full
        while (i < n && s[i] == ' ') ++i;
    }
    return 0;
}
