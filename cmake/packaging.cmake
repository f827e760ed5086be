# Installation, the Debian package (cpack -G DEB) and the source archive (cpack --config CPackSourceConfig.cmake).

include(GNUInstallDirs)

# The project's maintainer, for the package, its changelog and its copyright file.
set(KORVANE2_MAINTAINER "korvane2 developers <developers@korvane2.org>")

# The users' texts state the program's facts as the sources set them: configured again whenever one changes.
include(cmake/user_text_facts.cmake)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS korvane2.cpp console_platform.h NEWS
                                                                 cmake/user_text_facts.cmake)
# Every user's text, as the downloads carry it (but with this system's line ends), for the tests that read them.
foreach(text README-dos.txt README-windows.txt README-linux.txt)
  korvane2_user_text(doc/${text} user_texts/${text})
endforeach()

# cmake --install and cpack build what they install and nothing more: not the whole build, the tests with it, as
# they would by default. The first rule of the installation builds the targets given here.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
function(korvane2_install_builds)
  install(CODE "execute_process(COMMAND \"${CMAKE_COMMAND}\" --build \"${PROJECT_BINARY_DIR}\" --config $<CONFIG>
                                        --target ${ARGN} COMMAND_ERROR_IS_FATAL ANY)")
endfunction()

# A text in a zip as Windows and DOS read text: every line ending in CR LF, the version stamped in; at the top of
# the zip, or in the folder given.
function(install_windows_text from name)
  set(folder .)
  if(ARGC GREATER 2)
    set(folder ${ARGV2})
  endif()
  korvane2_user_text(${from} ${name} NEWLINE_STYLE DOS)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${name} DESTINATION ${folder})
endfunction()

if(KORVANE2_DOS)
  # cpack -G ZIP: KORVANE2.COM with a short text for its users and the licence, as DOS text with DOS's 8.3
  # names, in a folder KORVANE2, which README.TXT's lines mount in DOSBox (the folder an unzip makes of the
  # zip's own name, korvane2-VERSION-dos, would not fit 8.3).
  korvane2_install_builds(korvane2)
  install(TARGETS korvane2 RUNTIME DESTINATION KORVANE2)
  install_windows_text(doc/README-dos.txt README.TXT KORVANE2)
  install_windows_text(${CMAKE_CURRENT_SOURCE_DIR}/LICENSE LICENSE.TXT KORVANE2)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_NAME korvane2)
  set(CPACK_PACKAGE_FILE_NAME "korvane2-${PROJECT_VERSION}-dos")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  include(CPack)
  return()
endif()

if(WIN32)
  # cpack -G ZIP: korvane2.exe with the README and the licence as Windows text files.
  korvane2_install_builds(korvane2)
  install(TARGETS korvane2 RUNTIME DESTINATION .)
  # The zip carries a short text for its users, not the developers' README, and the licence, as Windows text.
  install_windows_text(doc/README-windows.txt README.txt)
  install_windows_text(${CMAKE_CURRENT_SOURCE_DIR}/LICENSE LICENSE.txt)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_NAME korvane2)
  set(CPACK_PACKAGE_FILE_NAME "korvane2-${PROJECT_VERSION}-win64")
  set(CPACK_STRIP_FILES ON)
  include(CPack)
  return()
endif()

# The manual page carries the project's version, and is installed compressed, as is the changelog. gzip -n
# leaves out the name and time of the file, so the same sources always give the same bytes.
find_program(GZIP gzip)
if(GZIP)
  korvane2_install_builds(korvane2 compressed_docs)
else()
  korvane2_install_builds(korvane2)
endif()
install(TARGETS korvane2 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
korvane2_user_text(doc/korvane2.1.in korvane2.1)
set(doc_files)
if(GZIP)
  add_custom_command(OUTPUT korvane2.1.gz
                     COMMAND ${GZIP} -9nkf korvane2.1
                     DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/korvane2.1
                     COMMENT "Compressing the manual page" VERBATIM)
  add_custom_command(OUTPUT changelog.gz
                     COMMAND ${CMAKE_COMMAND} -DNEWS=${CMAKE_CURRENT_SOURCE_DIR}/NEWS
                             -DOUT=${CMAKE_CURRENT_BINARY_DIR}/changelog -DMAINTAINER=${KORVANE2_MAINTAINER}
                             -DVERSION=${PROJECT_VERSION}
                             -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/debian_changelog.cmake
                     COMMAND ${GZIP} -9nf changelog
                     DEPENDS NEWS cmake/debian_changelog.cmake
                     COMMENT "Writing the changelog from NEWS" VERBATIM)
  add_custom_target(compressed_docs ALL DEPENDS korvane2.1.gz changelog.gz)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/korvane2.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  list(APPEND doc_files ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
else()
  message(STATUS "gzip not found: the manual page is installed uncompressed, without the changelog")
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/korvane2.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# The copyright file in Debian's machine-readable format, with the licence's text.
file(READ LICENSE licence)
string(REGEX REPLACE "^.*(Permission is hereby granted)" "\\1" permission "${licence}")
string(REGEX REPLACE "\n+$" "" permission "${permission}")
string(REGEX REPLACE "\n\n" "\n.\n" permission "${permission}")
string(REGEX REPLACE "\n" "\n " permission "${permission}")
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${PROJECT_NAME}
Upstream-Contact: ${KORVANE2_MAINTAINER}

Files: *
Copyright: 2026 the korvane2 developers
License: Expat
 ${permission}
")
list(APPEND doc_files ${CMAKE_CURRENT_BINARY_DIR}/copyright)
install(FILES ${doc_files} DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME korvane2)
set(CPACK_PACKAGE_VENDOR "the korvane2 developers")
set(CPACK_PACKAGE_CONTACT "${KORVANE2_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "seconds per lap of a race track from an average speed")
set(CPACK_PACKAGE_DESCRIPTION "An interactive console utility that works out the time of one lap, in
seconds with three decimals, of any of ${KORVANE2_TRACKS} built-in NASCAR and IndyCar tracks
from an average speed in miles per hour, in exact IEEE 754 single precision.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)

# A reproducible package: every time in it is the last commit's (or, without git, the one SOURCE_DATE_EPOCH
# gives, or else NEWS's), whenever and wherever it is built.
find_package(Git QUIET)
if(GIT_FOUND AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/.git)
  execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
                  OUTPUT_VARIABLE source_date_epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  # Each new commit (or checkout) configures the build again: what it packs carries the commit it is built from.
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --absolute-git-dir WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
                  OUTPUT_VARIABLE git_dir OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(git_dir AND EXISTS ${git_dir}/logs/HEAD)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${git_dir}/logs/HEAD)
  endif()
endif()
if(NOT source_date_epoch AND DEFINED ENV{SOURCE_DATE_EPOCH})
  set(source_date_epoch $ENV{SOURCE_DATE_EPOCH})
endif()
if(NOT source_date_epoch)  # sources from an archive: the time its files carry
  file(TIMESTAMP ${CMAKE_CURRENT_SOURCE_DIR}/NEWS source_date_epoch "%s" UTC)
endif()
configure_file(cmake/cpack_options.cmake.in cpack_options.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/cpack_options.cmake)

# The source archive holds what git tracks: no build folders, no caches (and, in a git checkout, nothing git
# does not track: see cpack_options.cmake.in). A worktree's .git is a file.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME "${PROJECT_NAME}-${PROJECT_VERSION}")
# The build folders are the checkout's own, not any folder of those names above it (sources kept in ~/build/...).
# The checkout's path is escaped for a regular expression, then once more for the file that cpack reads.
string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" top "${CMAKE_CURRENT_SOURCE_DIR}")
string(REPLACE "\\" "\\\\" top "${top}")
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/\\\\.git$" "^${top}/build/" "^${top}/out/" "__pycache__/")
include(CPack)

# The download for Linux on one CPU (cmake/linux_tarball.cmake), made with every build of a static program that
# asks for it: the presets linux-x86_64-musl, linux-aarch64, linux-armhf and linux-armv6 do.
option(KORVANE2_LINUX_TARBALL "Make korvane2-VERSION-linux-ARCH.tar.gz from the (static) program" OFF)
if(KORVANE2_LINUX_TARBALL)
  set(linux_arch ${CMAKE_SYSTEM_PROCESSOR})
  if(linux_arch STREQUAL "armv7l")
    set(linux_arch armhf)  # Debian's name for 32-bit ARM with hardware floating point, ARMv7 as its libraries are
  elseif(linux_arch STREQUAL "armv6l")
    set(linux_arch armv6)  # every 32-bit ARM with a floating-point unit, from the ARMv6 of a Raspberry Pi 1 on
  endif()
  set(KORVANE2_LINUX_TARBALL_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-linux-${linux_arch})
  add_custom_command(OUTPUT ${KORVANE2_LINUX_TARBALL_NAME}.tar.gz
                     COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:korvane2> -DSTRIP=${CMAKE_STRIP}
                             -DMANUAL=${CMAKE_CURRENT_BINARY_DIR}/korvane2.1
                             -DREADME=${CMAKE_CURRENT_BINARY_DIR}/user_texts/README-linux.txt
                             -DLICENSE=${CMAKE_CURRENT_SOURCE_DIR}/LICENSE -DTOP=${KORVANE2_LINUX_TARBALL_NAME}
                             -DEPOCH=${source_date_epoch} -DOUT=${CMAKE_CURRENT_BINARY_DIR}
                             -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/linux_tarball.cmake
                     DEPENDS korvane2 ${CMAKE_CURRENT_BINARY_DIR}/korvane2.1
                             ${CMAKE_CURRENT_BINARY_DIR}/user_texts/README-linux.txt LICENSE
                             cmake/linux_tarball.cmake
                     COMMENT "Making ${KORVANE2_LINUX_TARBALL_NAME}.tar.gz" VERBATIM)
  add_custom_target(linux_tarball ALL DEPENDS ${KORVANE2_LINUX_TARBALL_NAME}.tar.gz)
endif()
