# The facts that the users' texts state (the manual page, the downloads' README texts, the package's
# description), read from where each is set, so that no text restates one by hand:
#
#   KORVANE2_TRACKS         the number of tracks, from the program's track table (korvane2.cpp)
#   KORVANE2_TRACK_TABLE    the manual page's table of tracks, a row a track: letter, name, miles a lap (tbl)
#   KORVANE2_BANNER_SHORTEST, KORVANE2_BANNER_LONGEST
#                           how long the banner stays on a screen, in seconds, from the console's pause
#                           (console_platform.h)
#   KORVANE2_RELEASE_DATE   the date of the version being built, from its entry in NEWS (YYYY-MM-DD)
#   KORVANE2_REPORT_TO      where a user reports a problem: the maintainer's address (cmake/packaging.cmake)
#
# A source that no longer reads as expected stops the configuration: a text never falls back on a stale figure.

function(korvane2_fact_failed what)
  message(FATAL_ERROR "The users' texts take ${what}, and it is no longer found there: mend \
cmake/user_text_facts.cmake")
endfunction()

# The track table: three arrays in the same order, the lengths as float literals, the names as strings, the
# letters as characters.
file(READ ${PROJECT_SOURCE_DIR}/korvane2.cpp program_source)
foreach(array length name letter)
  if(NOT program_source MATCHES "track_${array}\\[\\]([[][0-9]+\\])? = {([^}]*)}")
    korvane2_fact_failed("the track_${array} array from korvane2.cpp")
  endif()
  set(${array}_items "${CMAKE_MATCH_2}")
endforeach()
string(REGEX MATCHALL "[0-9]+\\.[0-9]+" lengths "${length_items}")
string(REGEX MATCHALL "\"[^\"]+\"" names "${name_items}")
string(REGEX MATCHALL "'[a-z]'" letters "${letter_items}")
list(LENGTH lengths KORVANE2_TRACKS)
list(LENGTH names name_count)
list(LENGTH letters letter_count)
if(KORVANE2_TRACKS EQUAL 0 OR NOT name_count EQUAL KORVANE2_TRACKS OR NOT letter_count EQUAL KORVANE2_TRACKS)
  korvane2_fact_failed("the tracks from korvane2.cpp (${KORVANE2_TRACKS} lengths, ${name_count} names, \
${letter_count} letters)")
endif()
set(KORVANE2_TRACK_TABLE "")
math(EXPR last "${KORVANE2_TRACKS} - 1")
foreach(i RANGE ${last})
  list(GET lengths ${i} miles)
  list(GET names ${i} name)
  list(GET letters ${i} letter)
  string(REPLACE "\"" "" name "${name}")
  string(REPLACE "'" "" letter "${letter}")
  string(APPEND KORVANE2_TRACK_TABLE "${letter}\t${name}\t${miles}\n")
endforeach()
string(REGEX REPLACE "\n$" "" KORVANE2_TRACK_TABLE "${KORVANE2_TRACK_TABLE}")

# The banner's moment on a screen, in milliseconds in the console, in seconds in the texts (700 as 0.7, 1000 as 1).
file(READ ${PROJECT_SOURCE_DIR}/console_platform.h platform_header)
foreach(end shortest longest)
  if(NOT platform_header MATCHES "pause_${end}_ms = ([0-9]+)")
    korvane2_fact_failed("pause_${end}_ms from console_platform.h")
  endif()
  math(EXPR whole "${CMAKE_MATCH_1} / 1000")
  math(EXPR thousandths "${CMAKE_MATCH_1} % 1000 + 1000")
  string(SUBSTRING "${thousandths}" 1 3 thousandths)
  string(REGEX REPLACE "0+$" "" thousandths "${thousandths}")
  string(TOUPPER ${end} END)
  if(thousandths STREQUAL "")
    set(KORVANE2_BANNER_${END} ${whole})
  else()
    set(KORVANE2_BANNER_${END} ${whole}.${thousandths})
  endif()
endforeach()

# The version's date, from its entry in NEWS (cmake/debian_changelog.cmake checks that the entry is there).
file(STRINGS ${PROJECT_SOURCE_DIR}/NEWS release_line REGEX "^${PROJECT_NAME} ${PROJECT_VERSION} \\(" LIMIT_COUNT 1)
if(NOT release_line MATCHES "\\(([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]) ")
  korvane2_fact_failed("the date of version ${PROJECT_VERSION} from NEWS")
endif()
set(KORVANE2_RELEASE_DATE ${CMAKE_MATCH_1})

if(NOT KORVANE2_MAINTAINER MATCHES "<([^>]+)>")
  korvane2_fact_failed("the maintainer's address, KORVANE2_MAINTAINER")
endif()
set(KORVANE2_REPORT_TO ${CMAKE_MATCH_1})

# A user's text with the facts above filled in. A text names each by a short word, so that a line with a fact in
# it fits 80 columns as it is written as well as filled in: @TRACKS@, @TRACK_TABLE@, @SHORTEST@ and @LONGEST@
# (the banner's seconds), @RELEASE_DATE@, @REPORT_TO@ (and the project's @PROJECT_VERSION@). Further arguments
# go to configure_file.
function(korvane2_user_text from to)
  set(TRACKS ${KORVANE2_TRACKS})
  set(TRACK_TABLE "${KORVANE2_TRACK_TABLE}")
  set(SHORTEST ${KORVANE2_BANNER_SHORTEST})
  set(LONGEST ${KORVANE2_BANNER_LONGEST})
  set(RELEASE_DATE ${KORVANE2_RELEASE_DATE})
  set(REPORT_TO ${KORVANE2_REPORT_TO})
  configure_file(${from} ${to} @ONLY ${ARGN})
endfunction()
