// The device on DOS, through DOS and the BIOS.
//
// Text goes out through DOS (handle 1) in code page 437, with CR LF line ends, whether standard
// output is the screen, a device or a file. Lines come in through DOS (handle 0): from the
// console they come with its own echo and editing, and a Ctrl-Z in a line hands over what is
// typed before it, as Enter would, and at the start of a line ends the input, as Ctrl-D does on
// a POSIX terminal (common/canonical.h); from a file they come as they are, up to a Ctrl-Z,
// which ends the file as COPY CON writes it. The closing key always comes from the keyboard,
// through the BIOS, without echo: DOS always has its keyboard, also when standard input and output
// are redirected. The screen is cleared through the BIOS, in its current text mode, only where
// standard output is the console. Nothing here changes a mode, a vector or a colour, so Ctrl-C and
// Ctrl-Break end the program as they end any DOS program, and there is nothing to put back. On the
// screen text goes out as it comes; to a file or another device it is held in blocks
// (held_output.h).

#include "core/device.h"

#include "common/canonical.h"
#include "common/charset.h"

#include "dos.h"

#include <cstdint>

namespace {

HeldOutput *held = nullptr;
bool screen = false;         // standard output is the console: the screen can be cleared
std::uint8_t colours = 0x07; // the colours of a cleared screen, taken once at start-up

// The console's line input: DOS hands a line over with CR LF at its end; what the line buffer
// has not taken yet waits here. 128 bytes is DOS's own line buffer; a longer line, where a DOS
// gives one, comes in more than one read, which the line buffer joins.
bool input_device = false;
bool input_ended = false;
char line[130];
std::size_t line_start = 0, line_end = 0;

std::uint16_t chunk(std::size_t n) {
    return static_cast<std::uint16_t>(n < 0x8000 ? n : 0x8000);
}

// DOS's own code for a full disk, which it tells only by a short write.
constexpr int kDiskFull = 0x27;

std::ptrdiff_t write_stdout(const char *p, std::size_t n, int &error) {
    const long w = dos::write(dos::kStdout, p, chunk(n));
    if (w > 0) return w;
    // Nothing written to a file: the disk is full. Any other error DOS names by a code only.
    if (w == 0) error = kDiskFull;
    return HeldOutput::kFailed;
}

// One read of a file into buf, up to a Ctrl-Z: that ends the input (COPY CON writes one at a
// file's end), and what follows it is never read; the text before it still counts. Returns the
// bytes before it, 0 at the end.
std::size_t read_to_ctrl_z(char *buf, std::size_t n) {
    if (input_ended) return 0;
    const long got = dos::read(dos::kStdin, buf, chunk(n));
    if (got <= 0) {
        input_ended = true;
        return 0;
    }
    std::size_t k = static_cast<std::size_t>(got);
    for (std::size_t i = 0; i < k; ++i)
        if (buf[i] == '\x1a') {
            k = i;
            input_ended = true;
            break;
        }
    return k;
}

// Where standard input is the console, the next line from DOS into `line`; false at its end.
bool next_console_line() {
    if (input_ended) return false;
    const long got = dos::read(dos::kStdin, line, chunk(sizeof line));
    const canonical::Edited e = canonical::edit(line, got > 0 ? static_cast<std::size_t>(got) : 0,
                                                canonical::ctrl_z_only(false));
    std::size_t end = e.size;
    input_ended = got <= 0 || e.ended;
    if (end == 0) return false;
    if (end >= 2 && line[end - 2] == '\r' && line[end - 1] == '\n') {
        line[end - 2] = '\n';
        --end;
    }
    line_start = 0;
    line_end = end;
    return end > 0;
}

std::size_t take_line(char *buf, std::size_t n) {
    std::size_t k = line_end - line_start;
    if (k > n) k = n;
    for (std::size_t i = 0; i < k; ++i) buf[i] = line[line_start + i];
    line_start += k;
    return k;
}

} // namespace

namespace device {

Setup open() {
    const long out = dos::device_info(dos::kStdout);
    screen = out >= 0 && (out & dos::kIsDevice) && (out & dos::kIsConsoleOut);
    if (screen) {
        dos::Regs r;
        r.eax = 0x0f00; // the video mode; BH is its active page
        dos::int10(r);
        r.eax = 0x0800; // the character and its colours under the cursor, on that page
        dos::int10(r);
        colours = static_cast<std::uint8_t>((r.eax >> 8) & 0x7f); // blink bit cleared
    }
    const long in = dos::device_info(dos::kStdin);
    input_device = in >= 0 && (in & dos::kIsDevice);
    Setup s;
    s.write = write_stdout;
    s.screen = screen;
    s.charset = Charset::cp437; // a character is a byte
    // DOS always has its keyboard, through the BIOS.
    s.keyboard = true;
    return s;
}

void start(HeldOutput &out) {
    held = &out;
}

// Nothing here changes a mode, a vector or a colour.
void restore() {}

void write(std::string_view text) {
    // ° and ² in code page 437, a line feed as CR LF. The text goes in pieces that never end
    // inside one of those two-byte characters.
    while (!text.empty() && !held->failed()) {
        char piece[128];
        std::size_t n = text.size() < sizeof piece ? text.size() : sizeof piece;
        if (n < text.size() && text[n - 1] == '\xc2') --n;
        const std::size_t k = transcode(Charset::cp437, text.substr(0, n), piece);
        char out[2 * sizeof piece];
        std::size_t m = 0;
        for (std::size_t i = 0; i < k; ++i) {
            if (piece[i] == '\n') out[m++] = '\r';
            out[m++] = piece[i];
        }
        held->write(out, m);
        text.remove_prefix(n);
    }
}

void clear() {
    // Only on the screen, where nothing is held: the BIOS clears after the text written.
    if (!screen) return;
    dos::Regs r;
    r.eax = 0x0f00; // AH: the columns of the current mode; BH: its active page
    dos::int10(r);
    const std::uint32_t columns = (r.eax >> 8) & 0xff;
    const std::uint32_t page = r.ebx & 0xff00;
    // The rows from the BIOS data area (EGA and later keep rows − 1 there; earlier adapters
    // have 25 rows and leave it 0).
    const std::uint8_t last_row = dos::peek8(0x40, 0x84);
    const std::uint32_t rows = last_row ? last_row + 1u : 25u;
    dos::Regs s;
    s.eax = 0x0600; // scroll the whole window up: all blank, in BH's colours
    s.ebx = static_cast<std::uint32_t>(colours) << 8;
    s.ecx = 0;
    s.edx = (rows - 1) << 8 | (columns - 1);
    dos::int10(s);
    dos::Regs c;
    c.eax = 0x0200; // the cursor to the top-left of the page
    c.ebx = page;
    c.edx = 0;
    dos::int10(c);
}

bool input_waits() {
    // A line from a device waits for it; a file never makes a read wait.
    return input_device;
}

std::ptrdiff_t read(char *buf, std::size_t n, bool wait, const char *&) {
    if (!input_device) return static_cast<std::ptrdiff_t>(read_to_ctrl_z(buf, n));
    // A line from the console is there only once Enter has been pressed, and asking DOS for it
    // waits until then.
    if (!wait && line_start == line_end) return input_ended ? 0 : -1;
    while (line_start == line_end)
        if (!next_console_line()) return 0;
    return static_cast<std::ptrdiff_t>(take_line(buf, n));
}

int read_key(std::string_view) {
    // The enhanced keyboard's function (10h) also gives F11, F12 and the separate cursor keys;
    // the BIOS data area says whether the keyboard has them.
    const bool enhanced = dos::peek8(0x40, 0x96) & 0x10;
    dos::Regs r;
    r.eax = enhanced ? 0x1000 : 0x0000;
    dos::int16(r);
    const std::uint32_t code = r.eax & 0xff, scan = (r.eax >> 8) & 0xff;
    // A key without a character code has 0 there, or E0h for the enhanced keyboard's own keys:
    // one other key.
    if (code == 0 || (code == 0xe0 && scan != 0)) return 0;
    return static_cast<int>(code);
}

const char *reason(int error) {
    // DOS names its errors by a code only; a full disk it tells by a short write.
    return error == kDiskFull ? "Insufficient disk space" : nullptr;
}

void write_error(const char *line, std::size_t n) {
    // On standard error, which DOS leaves on the screen when output is redirected; DOS ends it
    // with CR LF.
    dos::write(dos::kStderr, line, static_cast<std::uint16_t>(n - 1));
    dos::write(dos::kStderr, "\r\n", 2);
}

void equation(double, double, double, double, int, double, double) {}

} // namespace device
