// DOS has no heap here: the one segment holds the code, the data and the stack. Every request
// for memory fails, so the line buffer keeps a line in its own room and takes a longer one in
// pieces.
#include <cstddef>

extern "C" {

void *realloc(void *, std::size_t) {
    return nullptr;
}

void free(void *) {}
}
