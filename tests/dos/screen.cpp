// SCREEN.COM, the tests' eyes on the text screen of the active page:
//
//   SCREEN D FILE   writes FILE: columns, rows, cursor column and row (one byte each), then
//                   every cell, character and colours, row by row
//   SCREEN A HH     fills every cell with '#' in the colours HH (two hex digits), so that what
//                   a clear leaves out shows
//   SCREEN M 50     80x50 text (mode 3 with the 8x8 font); SCREEN M 3: 80x25
#include "services.h"

namespace {

struct Screen {
    std::uint16_t segment, offset;
    std::uint8_t columns, rows, page;
};

Screen current() {
    dos::Regs r;
    r.eax = 0x0f00;
    dos::int10(r);
    Screen s;
    s.columns = static_cast<std::uint8_t>(r.eax >> 8);
    s.page = static_cast<std::uint8_t>(r.ebx >> 8);
    s.segment = (r.eax & 0xff) == 7 ? 0xb000 : 0xb800;
    s.offset = dos::peek16(0x40, 0x4e);
    const std::uint8_t last = dos::peek8(0x40, 0x84);
    s.rows = static_cast<std::uint8_t>(last ? last + 1 : 25);
    return s;
}

int hex(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    return -1;
}

int dump(const char *name) {
    const Screen s = current();
    dos::Regs r;
    r.eax = 0x0300; // the cursor of the page
    r.ebx = static_cast<std::uint32_t>(s.page) << 8;
    dos::int10(r);
    dos::Regs f;
    f.eax = 0x3c00; // create
    f.ecx = 0;
    f.edx = static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(name));
    dos::int21(f);
    if (f.flags & dos::kCarry) return 1;
    const std::uint16_t h = static_cast<std::uint16_t>(f.eax);
    const std::uint8_t head[4] = {s.columns, s.rows, static_cast<std::uint8_t>(r.edx),
                                  static_cast<std::uint8_t>(r.edx >> 8)};
    bool ok = dos::write(h, head, 4) == 4;
    static std::uint8_t row[2 * 256];
    for (unsigned y = 0; y < s.rows; ++y) {
        const unsigned n = 2u * s.columns;
        for (unsigned i = 0; i < n; ++i)
            row[i] = dos::peek8(s.segment, static_cast<std::uint16_t>(s.offset + y * n + i));
        ok = ok && dos::write(h, row, static_cast<std::uint16_t>(n)) == static_cast<long>(n);
    }
    dos::Regs c;
    c.eax = 0x3e00;
    c.ebx = h;
    dos::int21(c);
    return ok ? 0 : 1;
}

} // namespace

int main() {
    std::size_t n;
    const char *t = dos::command_tail(&n);
    static char arg[128];
    std::size_t i = 0;
    while (i < n && t[i] == ' ') ++i;
    if (i + 2 >= n) return 2;
    const char what = t[i];
    i += 2;
    while (i < n && t[i] == ' ') ++i;
    std::size_t k = 0;
    while (i < n && t[i] != ' ' && t[i] != '\r' && k + 1 < sizeof arg) arg[k++] = t[i++];
    arg[k] = 0;
    if (what == 'D') return dump(arg);
    if (what == 'A' && k == 2 && hex(arg[0]) >= 0 && hex(arg[1]) >= 0) {
        const auto colours = static_cast<std::uint8_t>(hex(arg[0]) << 4 | hex(arg[1]));
        const Screen s = current();
        for (unsigned c = 0; c < unsigned{s.columns} * s.rows; ++c) {
            dos::poke8(s.segment, static_cast<std::uint16_t>(s.offset + 2 * c), '#');
            dos::poke8(s.segment, static_cast<std::uint16_t>(s.offset + 2 * c + 1), colours);
        }
        return 0;
    }
    if (what == 'M') {
        dos::Regs r;
        r.eax = 0x0003;
        dos::int10(r);
        if (arg[0] == '5' && arg[1] == '0') {
            dos::Regs f;
            f.eax = 0x1112; // the 8x8 font: 50 rows
            f.ebx = 0;
            dos::int10(f);
        }
        return 0;
    }
    return 2;
}
