# Writes the Debian changelog of the package from NEWS, whose entries read
#
#   korvane2 VERSION (YYYY-MM-DD HH:MM UTC)
#
#   - a change, its lines
#     continued with two blanks
#
# The first entry is the version being built: a NEWS that has not caught up with the version stops the build.
#
# Usage: cmake -DNEWS=path -DOUT=path -DMAINTAINER="Name <address>" -DVERSION=x.y.z -P debian_changelog.cmake
file(STRINGS "${NEWS}" lines)
set(out "")
set(footer "")

# The day of the week of a date, as RFC 5322 names it (Zeller's congruence).
function(weekday year month day result)
  if(month LESS 3)
    math(EXPR month "${month} + 12")
    math(EXPR year "${year} - 1")
  endif()
  math(EXPR h "(${day} + (13 * (${month} + 1)) / 5 + ${year} + ${year} / 4 - ${year} / 100 + ${year} / 400) % 7")
  set(names Sat Sun Mon Tue Wed Thu Fri)
  list(GET names ${h} name)
  set(${result} ${name} PARENT_SCOPE)
endfunction()

foreach(line IN LISTS lines)
  if(line MATCHES "^([a-z0-9]+) ([0-9.]+) \\(([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9]) ([0-9][0-9]:[0-9][0-9]) UTC\\)$")
    set(package ${CMAKE_MATCH_1})
    set(version ${CMAKE_MATCH_2})
    if(out STREQUAL "" AND NOT version STREQUAL VERSION)
      message(FATAL_ERROR "NEWS: its latest entry is ${version}, but this is version ${VERSION}")
    endif()
    set(year ${CMAKE_MATCH_3})
    set(day_text ${CMAKE_MATCH_5})
    set(time ${CMAKE_MATCH_6})
    math(EXPR month "${CMAKE_MATCH_4}")
    math(EXPR day "${CMAKE_MATCH_5}")
    weekday(${year} ${month} ${day} name)
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    math(EXPR index "${month} - 1")
    list(GET months ${index} month_name)
    string(APPEND out "${footer}${package} (${version}) unstable; urgency=medium\n\n")
    set(footer "\n -- ${MAINTAINER}  ${name}, ${day_text} ${month_name} ${year} ${time}:00 +0000\n\n")
  elseif(line MATCHES "^- (.*)$")
    string(APPEND out "  * ${CMAKE_MATCH_1}\n")
  elseif(line MATCHES "^  (.*)$")
    string(APPEND out "    ${CMAKE_MATCH_1}\n")
  elseif(NOT line STREQUAL "")
    message(FATAL_ERROR "NEWS: not an entry, a change or its continuation: ${line}")
  endif()
endforeach()
string(REGEX REPLACE "\n\n$" "\n" footer "${footer}")
file(WRITE "${OUT}" "${out}${footer}")
