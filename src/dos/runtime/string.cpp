// The memory and string functions the compiler calls, on the one segment (ES = DS).
#include <cstddef>

extern "C" {

void *memcpy(void *dst, const void *src, std::size_t n) {
    void *d = dst;
    // rep movsb moves both pointers and counts n down to zero, so d is the working copy and dst
    // stays intact for the return.
    asm volatile("rep movsb" : "+D"(d), "+S"(src), "+c"(n) : : "memory");
    return dst;
}

void *memmove(void *dst, const void *src, std::size_t n) {
    // Going forward is right here because each source byte is read before it is overwritten. A
    // zero n always leaves here, so n - 1 below cannot wrap.
    if (dst <= src || static_cast<const char *>(src) + n <= static_cast<char *>(dst))
        return memcpy(dst, src, n);
    // Overlapping with the destination above: copied from the end down.
    void *d = static_cast<char *>(dst) + n - 1;
    const void *s = static_cast<const char *>(src) + n - 1;
    // std makes the copy step downwards; cld must follow, as memcpy and memset count on a clear
    // direction flag.
    asm volatile("std\n\trep movsb\n\tcld" : "+D"(d), "+S"(s), "+c"(n) : : "memory");
    return dst;
}

int memcmp(const void *x, const void *y, std::size_t n) {
    const auto *p = static_cast<const unsigned char *>(x);
    const auto *q = static_cast<const unsigned char *>(y);
    // Bytes compare as unsigned, so 0x80 against 0x7f gives 1.
    for (; n > 0; --n, ++p, ++q)
        if (*p != *q) return *p < *q ? -1 : 1;
    return 0;
}

std::size_t strlen(const char *s) {
    const char *p = s;
    while (*p) ++p;
    return static_cast<std::size_t>(p - s);
}

} // extern "C"
