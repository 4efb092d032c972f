// The console on Windows.
//
// Lines come from standard input; on the console that is the console's own line input, with its
// echo and editing, and Ctrl-Z ends the input as it does for every console program. The closing
// key comes from the console's input events: standard input when that is the console, else the
// console itself (CONIN$); with no console at all there is no keyboard. Text
// goes to the console as UTF-16, so ° and ² show whatever the console's code page; any other
// output gets the UTF-8 bytes as they are, with bare line feeds. Nothing here changes the
// console's modes, code pages or colours, so there is nothing to put back at exit.

#include "console.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <windows.h>

namespace {

HANDLE output = INVALID_HANDLE_VALUE;
bool output_console = false;
bool output_failed = false;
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

// Reads one stretch of the console's line input as UTF-8. Text before a Ctrl-Z is handed over;
// the Ctrl-Z itself ends the input for good.
void read_console() {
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
        // gone), so the wait goes on. Any other empty or failed read ends the input.
        if (GetLastError() == ERROR_OPERATION_ABORTED) continue;
        console_ended = true;
        return;
    }
    n += got;
    const wchar_t *z = std::find(w, w + n, L'\x1a');
    if (z != w + n) {
        console_ended = true;
        n = static_cast<std::size_t>(z - w);
    } else if (IS_HIGH_SURROGATE(w[n - 1])) {
        first_half = w[--n];
    }
    if (n == 0) return;
    input_rest.resize(n * 3);
    const int b = WideCharToMultiByte(CP_UTF8, 0, w, static_cast<int>(n), input_rest.data(),
                                      static_cast<int>(input_rest.size()), nullptr, nullptr);
    input_rest.resize(b > 0 ? static_cast<std::size_t>(b) : 0);
}

} // namespace

namespace console {

void open() {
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
}

// Nothing here changes the console's modes, so there is nothing to put back.
void close() {}

bool write(std::string_view text) {
    if (output_failed || text.empty()) return !output_failed;
    if (output_console) {
        // A UTF-8 text never has more UTF-16 units than bytes.
        std::wstring w(text.size(), L'\0');
        int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                    w.data(), static_cast<int>(w.size()));
        const wchar_t *p = w.data();
        while (n > 0) {
            DWORD written = 0;
            if (!WriteConsoleW(output, p, static_cast<DWORD>(n), &written, nullptr) ||
                written == 0) {
                output_failed = true;
                return false;
            }
            p += written;
            n -= static_cast<int>(written);
        }
        return true;
    }
    const char *p = text.data();
    std::size_t n = text.size();
    while (n > 0) {
        DWORD written = 0;
        const DWORD part = static_cast<DWORD>(std::min<std::size_t>(n, 1u << 30));
        // The output is gone: nothing more can be shown.
        if (!WriteFile(output, p, part, &written, nullptr) || written == 0) {
            output_failed = true;
            return false;
        }
        p += written;
        n -= written;
    }
    return true;
}

bool flush() {
    return !output_failed;
}

void clear() {
    if (!clearable) return;
    // The window is taken afresh: the user may have resized or scrolled it since.
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(output, &info)) return;
    const SMALL_RECT f = info.srWindow;
    const DWORD width = static_cast<DWORD>(f.Right - f.Left + 1);
    for (int y = f.Top; y <= f.Bottom; ++y) {
        const COORD from{f.Left, static_cast<SHORT>(y)};
        DWORD n;
        FillConsoleOutputCharacterW(output, L' ', width, from, &n);
        FillConsoleOutputAttribute(output, colours, width, from, &n);
    }
    SetConsoleCursorPosition(output, COORD{f.Left, f.Top});
}

std::size_t read_input(char *buf, std::size_t n) {
    if (!input_console) {
        DWORD got = 0;
        const DWORD part = static_cast<DWORD>(std::min<std::size_t>(n, 1u << 30));
        // A broken pipe or any other read error ends the input like end of file.
        if (!ReadFile(input, buf, part, &got, nullptr)) return 0;
        return got;
    }
    while (input_rest.empty() && !console_ended) read_console();
    const std::size_t taken = std::min(n, input_rest.size());
    input_rest.copy(buf, taken);
    input_rest.erase(0, taken);
    return taken;
}

std::ptrdiff_t read_input_ready(char *buf, std::size_t n) {
    // Only a file can be read without waiting here; a console line or a pipe may have to wait.
    if (input_console || GetFileType(input) != FILE_TYPE_DISK) {
        if (!input_rest.empty() || console_ended)
            return static_cast<std::ptrdiff_t>(read_input(buf, n));
        return -1;
    }
    return static_cast<std::ptrdiff_t>(read_input(buf, n));
}

bool has_keyboard() {
    return keyboard != INVALID_HANDLE_VALUE;
}

int read_key() {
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

} // namespace console
