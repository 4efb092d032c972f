/*
 * Serves console input from a byte string in memory and only counts what is written. Line reads
 * and terminal keys advance one shared position, which loading a new string resets along with the
 * counters.
 */
#include "console_fake.h"

#include "console.h"
#include "line_input.h"

#include <algorithm>
#include <cstring>

namespace {

const std::uint8_t *dati = nullptr;
std::size_t resto = 0;
bool terminale = false;
std::size_t scritti = 0;
std::size_t pulizie = 0;

// A canonical-mode terminal hands over at most this much of a line at once.
constexpr std::size_t kRigaTerminale = 4096;

} // namespace

void console_fake_carica(const std::uint8_t *data, std::size_t size) {
    terminale = size > 0 && data[0] == 'T';
    // The bytes are not copied, so the caller must keep them alive for the run.
    dati = terminale ? data + 1 : data;
    resto = terminale ? size - 1 : size;
    scritti = 0;
    pulizie = 0;
}

std::size_t console_fake_scritti() {
    return scritti;
}
std::size_t console_fake_pulizie() {
    return pulizie;
}

void console_apri() {}

void scrivi(std::string_view testo) {
    scritti += testo.size();
}

void pulisci() {
    ++pulizie;
}

std::size_t leggi_ingresso(char *buf, std::size_t n) {
    std::size_t k = std::min(n, resto);
    if (terminale) {
        k = std::min(k, kRigaTerminale);
        // With "1\n2\n" left and n = 4, the read returns 2, line feed included.
        const auto *lf = static_cast<const std::uint8_t *>(std::memchr(dati, '\n', k));
        if (lf) k = static_cast<std::size_t>(lf - dati) + 1;
    }
    std::memcpy(buf, dati, k);
    dati += k;
    resto -= k;
    return k;
}

int leggi_tasto() {
    if (!terminale) return prossimo_byte();
    if (resto == 0) return -1;
    --resto;
    // Bytes are unsigned, so 0xFF comes back as 255, distinct from the -1 at the end.
    return *dati++;
}

void esci(int status) {
    throw Uscita{status};
}
