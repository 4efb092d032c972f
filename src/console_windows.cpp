// The console on Windows.
//
// Lines come from standard input; on the console that is the console's own line input, with its
// echo and editing, and Ctrl-Z ends the input as it does for every console program. The closing
// key comes from the console's input events: standard input when that is the console, else the
// console itself (CONIN$); with no console at all, it is the next byte of standard input. Text
// goes to the console as UTF-16, so ° and ² show whatever the console's code page; any other
// output gets the UTF-8 bytes as they are, with bare line feeds. Nothing here changes the
// console's modes, code pages or colours, so there is nothing to put back at exit.

#include "console.h"

#include "line_input.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <windows.h>

namespace {

HANDLE uscita = INVALID_HANDLE_VALUE;
bool uscita_console = false;
bool pulibile = false; // standard output is a screen buffer whose window can be blanked
WORD colori = 0;       // the colours of a cleared screen, taken once at start-up

HANDLE ingresso = INVALID_HANDLE_VALUE;
bool ingresso_console = false;
bool console_chiusa = false; // Ctrl-Z has ended the console's input
std::string ingresso_resto;  // text read from the console but not yet handed over

HANDLE tastiera = INVALID_HANDLE_VALUE; // the console input the key is read from, if any

bool e_console(HANDLE h) {
    DWORD modo;
    return h != INVALID_HANDLE_VALUE && h != nullptr && GetConsoleMode(h, &modo);
}

// Keys that only change another key; alone they are no key for the dialogue.
bool solo_modificatore(WORD vk) {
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
void leggi_console() {
    // A character beyond the BMP may be split between two reads: its first half waits here.
    static wchar_t primo_mezzo = 0;
    wchar_t w[513];
    std::size_t n = 0;
    if (primo_mezzo) w[n++] = primo_mezzo;
    primo_mezzo = 0;
    DWORD letti = 0;
    for (;;) {
        SetLastError(0);
        const BOOL ok = ReadConsoleW(ingresso, w + n, 512, &letti, nullptr);
        if (ok && letti > 0) break;
        // Ctrl-C cuts the read short: its handler ends the process (or the line is simply
        // gone), so the wait goes on. Any other empty or failed read ends the input.
        if (GetLastError() == ERROR_OPERATION_ABORTED) continue;
        console_chiusa = true;
        return;
    }
    n += letti;
    const wchar_t *z = std::find(w, w + n, L'\x1a');
    if (z != w + n) {
        console_chiusa = true;
        n = static_cast<std::size_t>(z - w);
    } else if (IS_HIGH_SURROGATE(w[n - 1])) {
        primo_mezzo = w[--n];
    }
    if (n == 0) return;
    ingresso_resto.resize(n * 3);
    const int b = WideCharToMultiByte(CP_UTF8, 0, w, static_cast<int>(n), ingresso_resto.data(),
                                      static_cast<int>(ingresso_resto.size()), nullptr, nullptr);
    ingresso_resto.resize(b > 0 ? static_cast<std::size_t>(b) : 0);
}

} // namespace

void console_apri() {
    uscita = GetStdHandle(STD_OUTPUT_HANDLE);
    uscita_console = e_console(uscita);
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (uscita_console && GetConsoleScreenBufferInfo(uscita, &info)) {
        // The colours of the cell under the cursor, as the PC console's clearing takes them;
        // the background-intensity bit is the PC's blink bit, which a cleared screen never has.
        WORD sotto;
        DWORD letti = 0;
        if (!ReadConsoleOutputAttribute(uscita, &sotto, 1, info.dwCursorPosition, &letti) ||
            letti != 1)
            sotto = info.wAttributes;
        colori = sotto & 0xff & ~BACKGROUND_INTENSITY;
        pulibile = true;
    }

    ingresso = GetStdHandle(STD_INPUT_HANDLE);
    ingresso_console = e_console(ingresso);
    if (ingresso_console) {
        tastiera = ingresso;
    } else {
        const HANDLE h =
            CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, OPEN_EXISTING, 0, nullptr);
        if (e_console(h))
            tastiera = h;
        else if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
    }
}

void scrivi(std::string_view testo) {
    if (testo.empty()) return;
    if (uscita_console) {
        // A UTF-8 text never has more UTF-16 units than bytes.
        std::wstring w(testo.size(), L'\0');
        int n = MultiByteToWideChar(CP_UTF8, 0, testo.data(), static_cast<int>(testo.size()),
                                    w.data(), static_cast<int>(w.size()));
        const wchar_t *p = w.data();
        while (n > 0) {
            DWORD scritti = 0;
            if (!WriteConsoleW(uscita, p, static_cast<DWORD>(n), &scritti, nullptr) || scritti == 0)
                esci(1);
            p += scritti;
            n -= static_cast<int>(scritti);
        }
        return;
    }
    const char *p = testo.data();
    std::size_t n = testo.size();
    while (n > 0) {
        DWORD scritti = 0;
        const DWORD parte = static_cast<DWORD>(std::min<std::size_t>(n, 1u << 30));
        // The output is gone: nothing more can be shown, so the dialogue ends now.
        if (!WriteFile(uscita, p, parte, &scritti, nullptr) || scritti == 0) esci(1);
        p += scritti;
        n -= scritti;
    }
}

void pulisci() {
    if (!pulibile) return;
    // The window is taken afresh: the user may have resized or scrolled it since.
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(uscita, &info)) return;
    const SMALL_RECT f = info.srWindow;
    const DWORD larghezza = static_cast<DWORD>(f.Right - f.Left + 1);
    for (int y = f.Top; y <= f.Bottom; ++y) {
        const COORD da{f.Left, static_cast<SHORT>(y)};
        DWORD n;
        FillConsoleOutputCharacterW(uscita, L' ', larghezza, da, &n);
        FillConsoleOutputAttribute(uscita, colori, larghezza, da, &n);
    }
    SetConsoleCursorPosition(uscita, COORD{f.Left, f.Top});
}

std::size_t leggi_ingresso(char *buf, std::size_t n) {
    if (!ingresso_console) {
        DWORD letti = 0;
        const DWORD parte = static_cast<DWORD>(std::min<std::size_t>(n, 1u << 30));
        // A broken pipe or any other read error ends the input like end of file.
        if (!ReadFile(ingresso, buf, parte, &letti, nullptr)) return 0;
        return letti;
    }
    while (ingresso_resto.empty() && !console_chiusa) leggi_console();
    const std::size_t dati = std::min(n, ingresso_resto.size());
    ingresso_resto.copy(buf, dati);
    ingresso_resto.erase(0, dati);
    return dati;
}

int leggi_tasto() {
    if (tastiera == INVALID_HANDLE_VALUE) return prossimo_byte();
    for (;;) {
        INPUT_RECORD ev;
        DWORD letti = 0;
        if (!ReadConsoleInputW(tastiera, &ev, 1, &letti)) return -1;
        // Key releases (among them the release of the Enter that ended the last line), mouse,
        // focus and resize events are no key.
        if (letti == 0 || ev.EventType != KEY_EVENT || !ev.Event.KeyEvent.bKeyDown) continue;
        const KEY_EVENT_RECORD &k = ev.Event.KeyEvent;
        if (solo_modificatore(k.wVirtualKeyCode)) continue;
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

void esci(int status) {
    std::exit(status);
}
