// The console on POSIX terminals (Linux, macOS).
//
// Lines come from standard input in the terminal's own canonical mode, with its echo and
// editing. The closing key comes from the terminal itself: standard input when that is the
// terminal, else the controlling terminal (/dev/tty), as pagers do; with no terminal at all, it
// is the next byte of standard input. The terminal's settings change only while the key is
// awaited: tasto_crudo() sets them and tasto_ripristina() puts them back, and the signal handler
// puts them back on every other way out.

#include "console.h"

#include "line_input.h"

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

enum class Caratteri { utf8, latin1, cp437 };
Caratteri caratteri = Caratteri::utf8;

int tty = -1;         // the terminal the key is read from; -1 where there is none
std::string cancella; // the terminal's clear-screen sequence; empty where it cannot clear

termios salvato;                          // the terminal's own settings
termios crudo;                            // the same, without canonical mode, echo and flow control
volatile std::sig_atomic_t in_attesa = 0; // 1 while crudo is in force

const int segnali[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGALRM, SIGTSTP, SIGCONT};

void tasto_crudo() {
    // Taken afresh each time: the user may have changed them since (stty while stopped).
    tcgetattr(tty, &salvato);
    crudo = salvato;
    crudo.c_lflag &= ~(ICANON | ECHO);
    // Ctrl-S and Ctrl-Q are keys like any other here, not flow control that the terminal
    // keeps for itself (and a Ctrl-S would leave the output stopped after the program).
    crudo.c_iflag &= ~IXON;
    crudo.c_cc[VMIN] = 1;
    crudo.c_cc[VTIME] = 0;
    in_attesa = 1;
    tcsetattr(tty, TCSANOW, &crudo);
}

void tasto_ripristina() {
    // The handlers put crudo back on resume while in_attesa is 1: a stop between the restore
    // and the flag would leave the terminal raw for the next line. Both happen with the
    // signals held, so a handler sees either state whole.
    sigset_t tutti, prima;
    sigemptyset(&tutti);
    for (int sig : segnali) sigaddset(&tutti, sig);
    sigprocmask(SIG_BLOCK, &tutti, &prima);
    tcsetattr(tty, TCSANOW, &salvato);
    in_attesa = 0;
    sigprocmask(SIG_SETMASK, &prima, nullptr);
}

void imposta(int sig, void (*gestore)(int)) {
    struct sigaction sa {};
    sa.sa_handler = gestore;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(sig, &sa, nullptr);
}

// Puts the terminal back, then takes the signal's default action, so the shell sees the usual
// status (or the job stops). Only async-signal-safe calls here.
void al_segnale(int sig) {
    const int errno_salvato = errno;
    if (sig == SIGCONT) {
        if (in_attesa) tcsetattr(tty, TCSANOW, &crudo);
        errno = errno_salvato;
        return;
    }
    if (in_attesa) tcsetattr(tty, TCSANOW, &salvato);
    imposta(sig, SIG_DFL);
    sigset_t solo;
    sigemptyset(&solo);
    sigaddset(&solo, sig);
    sigprocmask(SIG_UNBLOCK, &solo, nullptr);
    raise(sig);
    // Back here only after a stop: take the signal again and resume the wait as it was.
    imposta(sig, al_segnale);
    if (in_attesa) tcsetattr(tty, TCSANOW, &crudo);
    errno = errno_salvato;
}

void gestisci_segnali() {
    for (int sig : segnali) {
        struct sigaction prima {};
        sigaction(sig, nullptr, &prima);
        // A signal that the parent told us to ignore stays ignored (nohup, background jobs).
        if (prima.sa_handler != SIG_IGN) imposta(sig, al_segnale);
    }
}

// Reads one byte of the terminal if one comes within ms milliseconds; -1 otherwise.
int byte_entro(int ms) {
    pollfd p{tty, POLLIN, 0};
    int r;
    do r = poll(&p, 1, ms);
    while (r < 0 && errno == EINTR);
    if (r <= 0) return -1;
    unsigned char ch;
    ssize_t n;
    do n = read(tty, &ch, 1);
    while (n < 0 && errno == EINTR);
    return n == 1 ? ch : -1;
}

// A key that sends several bytes is one key: the rest of its bytes are read here, so none of
// them is left for the shell. A terminal sends a whole sequence at once, so a short wait is
// enough to tell Escape alone from the start of a sequence.
void consuma_resto(int primo) {
    const int breve = 50;    // after Escape: no noticeable wait for Escape alone
    const int seguito = 200; // within a sequence already begun
    int ch = primo;
    if (ch == 0x1b) {
        ch = byte_entro(breve);
        if (ch == '[') {
            // CSI: parameters and intermediates up to a final byte; the Linux console's
            // function keys add one more '[' before the final letter.
            ch = byte_entro(seguito);
            if (ch == '[') ch = byte_entro(seguito);
            while (ch >= 0 && !(ch >= 0x40 && ch <= 0x7e)) ch = byte_entro(seguito);
            return;
        }
        if (ch == 'O') {
            byte_entro(seguito);
            return;
        }
        // Alt with a key: Escape and the key's own bytes, which may be a sequence of their own
        // (Alt with an arrow is Escape twice on some terminals).
        if (ch == 0x1b) {
            consuma_resto(ch);
            return;
        }
    }
    if (ch >= 0xc0) {
        const int continua = ch >= 0xf0 ? 3 : ch >= 0xe0 ? 2 : 1;
        for (int i = 0; i < continua; ++i) byte_entro(seguito);
    }
}

// The clear-screen string of the terminal type, read from its compiled terminfo entry, with any
// padding ($<...>) left out. Empty where the type is unknown or has no such capability.
std::string clear_di(const char *term) {
    // The type names a file: a name with a slash, or a leading dot, could point elsewhere.
    if (!term || !*term || std::strchr(term, '/') || term[0] == '.') return {};
    // Searched in the order ncurses uses; an empty entry of TERMINFO_DIRS means the system's.
    std::vector<std::string> dirs;
    if (const char *t = std::getenv("TERMINFO")) dirs.emplace_back(t);
    if (const char *h = std::getenv("HOME")) dirs.push_back(std::string(h) + "/.terminfo");
    const char *sistema[] = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo",
                             "/usr/lib/terminfo", "/usr/local/share/terminfo"};
    const char *elenco = std::getenv("TERMINFO_DIRS");
    for (std::string_view resto = elenco ? elenco : ""; elenco;) {
        const std::size_t due_punti = resto.find(':');
        const std::string_view d = resto.substr(0, due_punti);
        if (d.empty())
            dirs.insert(dirs.end(), std::begin(sistema), std::end(sistema));
        else
            dirs.emplace_back(d);
        if (due_punti == std::string_view::npos) break;
        resto.remove_prefix(due_punti + 1);
    }
    dirs.insert(dirs.end(), std::begin(sistema), std::end(sistema));

    unsigned char f[32768];
    ssize_t len = -1;
    for (std::size_t i = 0; i < dirs.size() && len < 0; ++i) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(term[0]));
        for (const std::string &sub : {std::string(1, term[0]), std::string(hex)}) {
            const std::string path = dirs[i] + "/" + sub + "/" + term;
            const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) continue;
            len = read(fd, f, sizeof f);
            close(fd);
            if (len >= 0) break;
        }
    }
    // Header: magic, then the sizes of names, booleans, numbers, string offsets, string table.
    if (len < 12) return {};
    auto corto = [&](std::size_t at) { return f[at] | f[at + 1] << 8; };
    const int magia = corto(0);
    if (magia != 0432 && magia != 01036) return {};
    const std::size_t numeri_larghi = magia == 01036 ? 4 : 2;
    std::size_t at = 12 + corto(2) + corto(4);
    at += at % 2;
    at += corto(6) * numeri_larghi;
    const std::size_t n_stringhe = corto(8), tabella = at + 2 * n_stringhe;
    const std::size_t clear_screen = 5;
    if (n_stringhe <= clear_screen || tabella > static_cast<std::size_t>(len)) return {};
    const int offset = static_cast<short>(corto(at + 2 * clear_screen));
    if (offset < 0) return {};

    std::string s;
    for (std::size_t p = tabella + offset; p < static_cast<std::size_t>(len) && f[p]; ++p) {
        if (f[p] == '$' && p + 1 < static_cast<std::size_t>(len) && f[p + 1] == '<') {
            while (p < static_cast<std::size_t>(len) && f[p] != '>') ++p;
            continue;
        }
        s += static_cast<char>(f[p]);
    }
    return s;
}

Caratteri caratteri_del_locale() {
    // The locale decides only how ° and ² are written; numbers never depend on it.
    std::setlocale(LC_CTYPE, "");
    std::string cs = nl_langinfo(CODESET);
    std::setlocale(LC_CTYPE, "C");
    std::string n;
    for (char ch : cs)
        if (ch != '-' && ch != '_') n += static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
    if (n == "ISO88591" || n == "ISO885915" || n == "LATIN1" || n == "LATIN9")
        return Caratteri::latin1;
    // Code page 850 has ° and ² where 437 has them.
    if (n == "CP437" || n == "IBM437" || n == "437" || n == "CP850" || n == "IBM850" || n == "850")
        return Caratteri::cp437;
    return Caratteri::utf8;
}

void scrivi_tutto(const char *p, std::size_t n) {
    while (n > 0) {
        const ssize_t w = write(STDOUT_FILENO, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd q{STDOUT_FILENO, POLLOUT, 0};
            poll(&q, 1, -1);
            continue;
        }
        // The output is gone: nothing more can be shown, so the dialogue ends now.
        if (w <= 0) esci(1);
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

} // namespace

void console_apri() {
    caratteri = caratteri_del_locale();
    if (isatty(STDOUT_FILENO)) {
        const char *term = std::getenv("TERM");
        if (term && std::strcmp(term, "dumb") != 0) cancella = clear_di(term);
    }
    tty = isatty(STDIN_FILENO) ? STDIN_FILENO : open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    // Keep the terminal off descriptors 0 to 2, should one of them be closed.
    if (tty >= 0 && tty <= STDERR_FILENO && !isatty(STDIN_FILENO)) {
        const int alto = fcntl(tty, F_DUPFD_CLOEXEC, 3);
        close(tty);
        tty = alto;
    }
    if (tty >= 0 && tcgetattr(tty, &salvato) != 0) {
        if (tty != STDIN_FILENO) close(tty);
        tty = -1;
    }
    if (tty >= 0) gestisci_segnali();
}

void scrivi(std::string_view testo) {
    std::string out;
    out.reserve(testo.size());
    for (std::size_t i = 0; i < testo.size(); ++i) {
        const bool due_byte = i + 1 < testo.size() && testo[i] == '\xc2';
        const char ch = due_byte ? testo[i + 1] : 0;
        if (caratteri != Caratteri::utf8 && (ch == '\xb0' || ch == '\xb2')) {
            // ° and ²: the same code points in Latin-1; 0xF8 and 0xFD in code page 437.
            out += caratteri == Caratteri::latin1 ? ch : ch == '\xb0' ? '\xf8' : '\xfd';
            ++i;
            continue;
        }
        out += testo[i];
    }
    scrivi_tutto(out.data(), out.size());
}

void pulisci() {
    if (!cancella.empty()) scrivi_tutto(cancella.data(), cancella.size());
}

std::size_t leggi_ingresso(char *buf, std::size_t n) {
    ssize_t r;
    do r = read(STDIN_FILENO, buf, n);
    while (r < 0 && errno == EINTR);
    // A read error (the terminal gone, say) ends the input like end of file.
    return r > 0 ? static_cast<std::size_t>(r) : 0;
}

int leggi_tasto() {
    if (tty < 0) return prossimo_byte();
    tasto_crudo();
    int tasto = byte_entro(-1);
    if (tasto >= 0) consuma_resto(tasto);
    tasto_ripristina();
    return tasto;
}

void esci(int status) {
    if (in_attesa) tasto_ripristina();
    std::exit(status);
}
