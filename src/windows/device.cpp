// The device on Windows.
//
// Lines come from standard input; on the console that is the console's own line input, with its
// echo and editing. A Ctrl-Z hands over what is typed before it, as Enter would, and at the start
// of a line ends the input, as Ctrl-D does on a POSIX terminal (common/canonical.h). The closing
// key comes from the console's input events: standard input when that is the console, else the
// console itself (CONIN$); with no console at all there is no keyboard. Text
// goes to the console as UTF-16, so ° and ² show whatever the console's code page; any other
// output gets the UTF-8 bytes as they are, with bare line feeds, gathered in blocks: written
// before a read that would wait, before the key, when full, at the end, and from the console's
// control handler on Ctrl-C, Ctrl-Break or a closed console window. Nothing here changes the
// console's modes, code pages or colours, so there is nothing to put back at exit.

#include "core/device.h"

#include "common/canonical.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <windows.h>

namespace {

HANDLE output = INVALID_HANDLE_VALUE;
bool output_console = false;

// Output that is no console is held in blocks. The control handler runs on a thread of its own
// and writes it too, so the held output is used under a lock.
HeldOutput *held = nullptr;
CRITICAL_SECTION held_lock;

void lock() {
    EnterCriticalSection(&held_lock);
}

void unlock() {
    LeaveCriticalSection(&held_lock);
}
bool clearable = false; // standard output is a screen buffer whose window can be blanked
WORD colours = 0;       // the colours of a cleared screen, taken once at start-up

HANDLE input = INVALID_HANDLE_VALUE;
bool input_console = false;
bool console_ended = false; // Ctrl-Z has ended the console's input
std::string input_rest;     // text read from the console but not yet handed over

HANDLE keyboard = INVALID_HANDLE_VALUE; // the console input the key is read from, if any

bool is_console(HANDLE h) {
    DWORD mode;
    return h != INVALID_HANDLE_VALUE && h != nullptr && GetConsoleMode(h, &mode);
}

// Keys that only change another key; alone they are no key for the dialogue.
bool modifier_only(WORD vk) {
    switch (vk) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
        return true;
    default:
        return false;
    }
}

// Reads one stretch of the console's line input as UTF-8, a Ctrl-Z in it as canonical input has
// it: what comes before it is handed over, and one at the start of a line ends the input for
// good. A console that has gone is a failure, with its reason in `failure`.
void read_console(const char *&failure) {
    // A character beyond the BMP may be split between two reads: its first half waits here.
    static wchar_t first_half = 0;
    wchar_t w[513];
    std::size_t n = 0;
    if (first_half) w[n++] = first_half;
    first_half = 0;
    DWORD got = 0;
    for (;;) {
        SetLastError(0);
        const BOOL ok = ReadConsoleW(input, w + n, 512, &got, nullptr);
        if (ok && got > 0) break;
        // Ctrl-C cuts the read short: its handler ends the process (or the line is simply
        // gone), so the wait goes on. An empty read ends the input; a failed one is the console
        // gone, which ends the input as a failure.
        if (GetLastError() == ERROR_OPERATION_ABORTED) continue;
        console_ended = true;
        if (!ok) failure = "the console has gone";
        return;
    }
    n += got;
    if (IS_HIGH_SURROGATE(w[n - 1])) first_half = w[--n];
    if (n == 0) return;
    input_rest.resize(n * 3);
    const int b = WideCharToMultiByte(CP_UTF8, 0, w, static_cast<int>(n), input_rest.data(),
                                      static_cast<int>(input_rest.size()), nullptr, nullptr);
    const canonical::Edited e = canonical::edit(
        input_rest.data(), b > 0 ? static_cast<std::size_t>(b) : 0, canonical::ctrl_z_only(true));
    input_rest.resize(e.size);
    console_ended = e.ended;
}

// Standard output that is no console, for the held output.
std::ptrdiff_t write_file(const char *p, std::size_t n, int &error) {
    DWORD written = 0;
    const DWORD part = static_cast<DWORD>(std::min<std::size_t>(n, 1u << 30));
    // The output is gone: nothing more can be shown.
    if (!WriteFile(output, p, part, &written, nullptr) || written == 0) {
        error = static_cast<int>(GetLastError());
        return HeldOutput::kFailed;
    }
    return static_cast<std::ptrdiff_t>(written);
}

// The console: the whole text as UTF-16, so ° and ² show whatever its code page.
std::ptrdiff_t write_console(const char *p, std::size_t n, int &error) {
    // A UTF-8 text never has more UTF-16 units than bytes.
    std::wstring w(n, L'\0');
    int units = MultiByteToWideChar(CP_UTF8, 0, p, static_cast<int>(n), w.data(),
                                    static_cast<int>(w.size()));
    const wchar_t *q = w.data();
    while (units > 0) {
        DWORD written = 0;
        if (!WriteConsoleW(output, q, static_cast<DWORD>(units), &written, nullptr) ||
            written == 0) {
            error = static_cast<int>(GetLastError());
            return HeldOutput::kFailed;
        }
        q += written;
        units -= static_cast<int>(written);
    }
    return static_cast<std::ptrdiff_t>(n);
}

// Ctrl-C, Ctrl-Break, the console window closed, the user logging off: the output held is
// written before the default handler ends the process. A write blocked on a pipe nobody reads
// holds the lock; then the process ends without it rather than not at all.
BOOL WINAPI on_control(DWORD) {
    for (int i = 0; i < 100; ++i) {
        if (TryEnterCriticalSection(&held_lock)) {
            held->flush();
            // Kept: nothing more is written on the way out.
            return FALSE;
        }
        Sleep(1);
    }
    return FALSE;
}

// Whether a read of standard input, which is no console, would have to wait.
bool input_would_wait() {
    switch (GetFileType(input)) {
    case FILE_TYPE_DISK:
        return false;
    case FILE_TYPE_PIPE: {
        DWORD available = 0;
        // A pipe whose writer has gone fails here, and its read ends at once.
        return PeekNamedPipe(input, nullptr, 0, nullptr, &available, nullptr) && available == 0;
    }
    default:
        return true;
    }
}

// The system's reason for `error` in text, or null where it has none.
const char *system_reason(DWORD error, char (&text)[512]) {
    DWORD n = 0;
    if (error) {
        for (const DWORD lang : {DWORD{MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)}, DWORD{0}}) {
            n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                               error, lang, text, sizeof text, nullptr);
            if (n) break;
        }
    }
    // The system's text ends with a full stop and a line end, which a one-line report leaves out.
    while (n > 0 &&
           (text[n - 1] == '\n' || text[n - 1] == '\r' || text[n - 1] == ' ' || text[n - 1] == '.'))
        --n;
    text[n] = '\0';
    return n > 0 ? text : nullptr;
}

// One line on standard error; nothing more where that fails too.
void report(const char *line, DWORD size) {
    const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    DWORD written;
    if (err == INVALID_HANDLE_VALUE || err == nullptr) return;
    if (is_console(err))
        WriteConsoleA(err, line, size, &written, nullptr);
    else
        WriteFile(err, line, size, &written, nullptr);
}

// A read of standard input that is no console. The end of a pipe (its writer gone) is its end of
// input; any other error is a failure, with the system's reason.
std::ptrdiff_t read_file(char *buf, std::size_t n, const char *&failure) {
    static char reason[512];
    DWORD got = 0;
    const DWORD part = static_cast<DWORD>(std::min<std::size_t>(n, 1u << 30));
    if (ReadFile(input, buf, part, &got, nullptr)) return static_cast<std::ptrdiff_t>(got);
    const DWORD error = GetLastError();
    if (error != ERROR_BROKEN_PIPE && error != ERROR_HANDLE_EOF) {
        failure = system_reason(error, reason);
        if (!failure) failure = "the read failed";
    }
    return 0;
}

} // namespace

namespace device {

Setup open() {
    output = GetStdHandle(STD_OUTPUT_HANDLE);
    output_console = is_console(output);
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (output_console && GetConsoleScreenBufferInfo(output, &info)) {
        // The colours of the cell under the cursor, as the PC console's clearing takes them;
        // the background-intensity bit is the PC's blink bit, which a cleared screen never has.
        WORD under;
        DWORD got = 0;
        if (!ReadConsoleOutputAttribute(output, &under, 1, info.dwCursorPosition, &got) || got != 1)
            under = info.wAttributes;
        colours = under & 0xff & ~BACKGROUND_INTENSITY;
        clearable = true;
    }

    input = GetStdHandle(STD_INPUT_HANDLE);
    input_console = is_console(input);
    if (input_console) {
        keyboard = input;
    } else {
        const HANDLE h =
            CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, OPEN_EXISTING, 0, nullptr);
        if (is_console(h))
            keyboard = h;
        else if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
    }

    InitializeCriticalSection(&held_lock);
    Setup s;
    s.write = output_console ? write_console : write_file;
    s.screen = output_console;
    // The console's lines come as UTF-8, and so does the output to a pipe or a file, which the
    // input from one is taken to be as well.
    s.charset = Charset::utf8;
    s.keyboard = keyboard != INVALID_HANDLE_VALUE;
    s.keyboard_gone = "the console has gone";
    s.lock = lock;
    s.unlock = unlock;
    return s;
}

void start(HeldOutput &out) {
    held = &out;
    if (!output_console) SetConsoleCtrlHandler(on_control, TRUE);
}

// Nothing here changes the console's modes, so there is nothing to put back.
void restore() {}

void write(std::string_view text) {
    held->write(text.data(), text.size());
}

void clear() {
    if (!clearable) return;
    // The window is taken afresh: the user may have resized or scrolled it since.
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(output, &info)) return;
    // One fill over the window's rows, whole buffer rows from its top, as cls does: the buffer
    // is as wide as the window but for a window scrolled sideways, whose rows are cleared too.
    const SMALL_RECT f = info.srWindow;
    const DWORD cells =
        static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(f.Bottom - f.Top + 1);
    const COORD from{0, f.Top};
    DWORD n;
    FillConsoleOutputCharacterW(output, L' ', cells, from, &n);
    FillConsoleOutputAttribute(output, colours, cells, from, &n);
    SetConsoleCursorPosition(output, COORD{f.Left, f.Top});
}

bool input_waits() {
    return input_console ? input_rest.empty() && !console_ended : input_would_wait();
}

std::ptrdiff_t read(char *buf, std::size_t n, bool wait, const char *&failure) {
    if (!wait && input_waits()) return -1;
    if (!input_console) return read_file(buf, n, failure);
    while (input_rest.empty() && !console_ended) read_console(failure);
    const std::size_t taken = std::min(n, input_rest.size());
    input_rest.copy(buf, taken);
    input_rest.erase(0, taken);
    return static_cast<std::ptrdiff_t>(taken);
}

int read_key(std::string_view) {
    for (;;) {
        INPUT_RECORD ev;
        DWORD got = 0;
        if (!ReadConsoleInputW(keyboard, &ev, 1, &got)) return -1;
        // Key releases (among them the release of the Enter that ended the last line), mouse,
        // focus and resize events are no key.
        if (got == 0 || ev.EventType != KEY_EVENT || !ev.Event.KeyEvent.bKeyDown) continue;
        const KEY_EVENT_RECORD &k = ev.Event.KeyEvent;
        if (modifier_only(k.wVirtualKeyCode)) continue;
        // Alt with a key gives the PC console no character code (AltGr, which the console
        // reports as Ctrl and Alt, gives its character).
        const DWORD alt = LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED;
        const DWORD ctrl = LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED;
        if ((k.dwControlKeyState & alt) && !(k.dwControlKeyState & ctrl)) return 0;
        // Cursor and function keys, the PC console's two-code keys, come as one event without
        // a character: 0, another key, with nothing left over.
        return k.uChar.UnicodeChar;
    }
}

const char *reason(int error) {
    static char text[512];
    return system_reason(static_cast<DWORD>(error), text);
}

void write_error(const char *line, std::size_t n) {
    report(line, static_cast<DWORD>(n));
}

void equation(double, double, double, double, int, double, double) {}

} // namespace device
