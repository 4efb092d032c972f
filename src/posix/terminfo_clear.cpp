#include "posix/terminfo_clear.h"

#include <cstring>
#include <curses.h>
#include <term.h>
#include <unistd.h>

std::size_t without_padding(std::string_view capability, char *out) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < capability.size(); ++i) {
        if (capability[i] == '$' && i + 1 < capability.size() && capability[i + 1] == '<') {
            const std::size_t end = capability.find('>', i);
            if (end == std::string_view::npos) break;
            i = end;
            continue;
        }
        out[n++] = capability[i];
    }
    return n;
}

std::size_t clear_sequence(const char *term, char (&out)[kClearMax]) {
    // A type names a file of the database: a name with a slash, or a leading dot, could point
    // elsewhere.
    if (!term || !*term || std::strcmp(term, "dumb") == 0 || std::strchr(term, '/') ||
        term[0] == '.')
        return 0;
    // With an error out-parameter setupterm reports an unknown type instead of ending the
    // program; the entry is freed again at once, as nothing else of it is used.
    int error = 0;
    if (setupterm(term, STDOUT_FILENO, &error) != OK) return 0;
    std::size_t n = 0;
    char name[] = "clear";
    const char *cap = tigetstr(name);
    if (cap && cap != reinterpret_cast<char *>(-1) && std::strlen(cap) <= kClearMax)
        n = without_padding(cap, out);
    del_curterm(cur_term);
    return n;
}
