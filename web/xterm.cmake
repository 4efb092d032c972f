# Copies xterm.js's module build (IN) to OUT without its source map comment: the map is not
# part of the site.
file(READ "${IN}" text)
string(REGEX REPLACE "\n//# sourceMappingURL=[^\n]*\n?$" "\n" text "${text}")
file(WRITE "${OUT}" "${text}")
