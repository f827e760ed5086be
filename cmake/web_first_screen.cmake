# Writes the site's index.html (cmake -P): web/index.html with the program's first screen written in, as the
# program itself writes it under node (NODE, PROGRAM: korvane2.js) with no input, up to its prompt: the page shows
# it until the program has started and drawn it again. HTML's own characters are escaped.
# Variables: NODE, PROGRAM, TEMPLATE, OUTPUT.
execute_process(COMMAND ${NODE} ${PROGRAM} INPUT_FILE /dev/null OUTPUT_VARIABLE screen RESULT_VARIABLE failed)
string(FIND "${screen}" ": " prompt_end REVERSE)
if(failed OR prompt_end LESS 0)
  message(FATAL_ERROR "the program wrote no first screen (${failed}): ${screen}")
endif()
math(EXPR prompt_end "${prompt_end} + 2")
string(SUBSTRING "${screen}" 0 ${prompt_end} screen)
string(REPLACE "&" "&amp;" screen "${screen}")
string(REPLACE "<" "&lt;" screen "${screen}")
string(REPLACE ">" "&gt;" screen "${screen}")
# The template's comments, HTML's and its style sheet's, are for whoever reads the source: the page goes without.
file(READ ${TEMPLATE} page)
string(REGEX REPLACE "<!--([^-]|-[^-])*-->\n?" "" page "${page}")
string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" "" page "${page}")
string(REPLACE "@KORVANE2_FIRST_SCREEN@" "${screen}" page "${page}")
file(WRITE ${OUTPUT} "${page}")
