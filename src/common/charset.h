// The two characters of the dialogue outside ASCII, ° and ², in the console's character set.
// Numbers and everything else are ASCII and the same in every set.
#pragma once

#include <cstddef>
#include <string_view>

enum class Charset { utf8, latin1, cp437 };

// How a character set writes a character in its input: each in one byte (the single-byte sets),
// or as UTF-8, one to four bytes.
enum class Characters { bytes, utf8 };

// The set a locale's codeset name stands for (nl_langinfo(CODESET)): ISO-8859-1 and -15 are
// Latin-1 for these two characters, and code page 850 has them where 437 has them. UTF-8 for
// every other name.
Charset charset_named(std::string_view codeset);

// Writes UTF-8 text into out in the given set and returns the bytes written. The text never
// grows, so out needs room for text.size() bytes.
std::size_t transcode(Charset set, std::string_view text, char *out);
