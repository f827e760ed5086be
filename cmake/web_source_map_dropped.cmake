# Copies a script (cmake -P, with INPUT and OUTPUT) without its last line where that line only names a source map
# ("//# sourceMappingURL=..."), which a browser would fetch in its developer tools and the site does not hold.
file(READ ${INPUT} text)
string(REGEX REPLACE "\n//# sourceMappingURL=[^\n]*\n?$" "\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
