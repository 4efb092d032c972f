// DOS has no heap here: the one segment holds the code, the data and the stack. Every request
// for memory fails. DOS always has its keyboard, so the line buffer takes lines in pieces of its
// own room and never asks; these are there for the code that would.
#include <cstddef>

extern "C" {

void *realloc(void *, std::size_t) {
    return nullptr;
}

void free(void *) {}
}
