# Writes a script of the page into the site (cmake -P) without its whole-line comments, which are for whoever
# reads the source: the site carries the code, and weighs less for a phone's network.
# Variables: INPUT, OUTPUT.
file(READ ${INPUT} script)
string(REGEX REPLACE "(^|\n)[ ]*//[^\n]*" "" script "${script}")
string(REGEX REPLACE "^\n" "" script "${script}")
file(WRITE ${OUTPUT} "${script}")
