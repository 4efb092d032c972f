#include "line_input.h"

#include "console.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Bytes read from standard input but not yet part of a line: a read may bring more than one
// line from a pipe or a file, and the rest must wait for the next line or the next key.
char flusso[4096];
std::size_t flusso_inizio = 0;
std::size_t flusso_fine = 0;
bool flusso_finito = false;

// The line buffer: the current line and how much of it has been taken.
std::string riga;
std::size_t riga_presi = 0;

bool riempi_flusso() {
    if (flusso_inizio < flusso_fine) return true;
    if (flusso_finito) return false;
    flusso_inizio = 0;
    flusso_fine = leggi_ingresso(flusso, sizeof flusso);
    flusso_finito = flusso_fine == 0;
    return !flusso_finito;
}

// Moves the next whole line of the stream into the buffer; a last line without a line feed is
// still a line. Returns false when the input has ended before any character.
bool prendi_riga() {
    riga.clear();
    riga_presi = 0;
    while (riempi_flusso()) {
        const char *inizio = flusso + flusso_inizio;
        const char *fine = flusso + flusso_fine;
        const char *lf = std::find(inizio, fine, '\n');
        const bool intera = lf != fine;
        const char *stop = intera ? lf + 1 : fine;
        riga.append(inizio, stop);
        flusso_inizio += static_cast<std::size_t>(stop - inizio);
        if (intera) break;
    }
    const std::size_t n = riga.size();
    if (n >= 2 && riga[n - 1] == '\n' && riga[n - 2] == '\r') riga.erase(n - 2, 1);
    return !riga.empty();
}

} // namespace

std::size_t prendi(char *ins, std::size_t n) {
    if (n == 0) return 0;
    if (riga_presi == riga.size() && !prendi_riga()) {
        ins[0] = '\0';
        return 0;
    }
    // The buffer holds one line, whose only line feed is its last character, so taking at most
    // n - 1 characters always stops after the first line feed.
    const std::size_t presi = std::min(n - 1, riga.size() - riga_presi);
    std::memcpy(ins, riga.data() + riga_presi, presi);
    ins[presi] = '\0';
    riga_presi += presi;
    return presi;
}

int prossimo_byte() {
    if (!riempi_flusso()) return -1;
    return static_cast<unsigned char>(flusso[flusso_inizio++]);
}

bool ingresso_finito() {
    return flusso_finito && flusso_inizio == flusso_fine && riga_presi == riga.size();
}
