# The MS-DOS build (cmake/dos-i386.cmake): KORVANE2.COM from the program's sources, the console's DOS platform
# side and the pieces of dos/ in place of a C library; its tests in DOSBox; the archive for DOS.
add_compile_definitions(KORVANE2_DOS)
add_executable(korvane2 korvane2.cpp console.cpp console_dos.cpp ${conversion_sources} dos/line_editor.cpp
                        dos/start.cpp dos/freestanding.cpp dos/soft_float.cpp)
target_include_directories(korvane2 PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
# The console's constants on DOS (console_platform.h): buffers of 8 KiB, which the one segment has room for, CR LF
# line ends, and the BIOS clock's 18.2 ticks a second.
target_compile_definitions(korvane2 PRIVATE KORVANE2_CONSOLE_BUFFER_SIZE=8192 KORVANE2_CONSOLE_LINES_END_IN_CR_LF=1
                                            KORVANE2_CONSOLE_CLOCK_UNITS_IN_TEN_SECONDS=182)
# Each .COM is linked again when its link script changes (the memory it says it needs is worked out there).
set(KORVANE2_DOS_LINK_SCRIPT ${CMAKE_CURRENT_SOURCE_DIR}/cmake/dos_com.ld)
set_target_properties(korvane2 PROPERTIES OUTPUT_NAME KORVANE2 SUFFIX .COM LINK_DEPENDS ${KORVANE2_DOS_LINK_SCRIPT})

include(cmake/packaging.cmake)

if(KORVANE2_TESTS)
  enable_testing()
  add_subdirectory(tests/dos)
endif()
