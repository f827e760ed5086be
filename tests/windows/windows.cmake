# The tests of the Windows build, run under Wine through CMAKE_CROSSCOMPILING_EMULATOR (tests/windows/wine_run.sh), each
# executable as one ctest test: the POSIX suites' tables of piped dialogues and the conversions' checks, compiled
# for Windows, and the screens on a pseudo console.

# The piped dialogue, the robustness cases that a Windows harness can set up, and the conversions.
add_executable(korvane2_tests ${shared_tests} windows/run_program_win32.cpp)
# The screens: the program on a headless pseudo console, its cells and attributes read back. The library that the
# screen tests load into the program to cut a read short, as Ctrl-C does on current Windows consoles.
add_executable(korvane2_screen_tests windows/screen_win32_test.cpp)
add_library(read_cut_short MODULE windows/read_cut_short.c)
set_target_properties(read_cut_short PROPERTIES PREFIX "")
target_compile_options(read_cut_short PRIVATE -std=c11)
target_link_options(read_cut_short PRIVATE -static)
add_dependencies(korvane2_screen_tests read_cut_short)
target_link_libraries(korvane2_tests PRIVATE GTest::gtest_main)
foreach(tests korvane2_tests korvane2_screen_tests)  # the screen tests have a main of their own
  target_link_libraries(${tests} PRIVATE console GTest::gtest)
  target_include_directories(${tests} PRIVATE ${test_include_dirs})
  target_compile_options(${tests} PRIVATE -Wno-restrict)  # GCC bug 105329, as on POSIX
  add_dependencies(${tests} korvane2)
endforeach()
add_test(NAME Windows.PipedDialogueAndConversions COMMAND korvane2_tests)
add_test(NAME Windows.Screens COMMAND korvane2_screen_tests)

# The output conversion on every 40009th float, by the Windows compiler against the oracle on the Windows C
# library (slow under Wine: its exact expansions take a long time).
add_executable(exhaustive_fixed3 conversions/exhaustive_fixed3.cpp)
target_link_libraries(exhaustive_fixed3 PRIVATE console)
target_include_directories(exhaustive_fixed3 PRIVATE ${test_include_dirs})
add_test(NAME Windows.Fixed3OnEvery40009thFloat COMMAND exhaustive_fixed3 --stride 40009)

# korvane2.exe needs no DLL but the system's.
add_test(NAME Windows.ProgramNeedsOnlySystemDlls
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/windows/system_dlls_only.sh $<TARGET_FILE:korvane2>)

# The archive for Windows users.
add_test(NAME Windows.ZipHoldsTheProgramAndWindowsText
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/release/windows_zip.sh ${PROJECT_BINARY_DIR})

set_tests_properties(Windows.PipedDialogueAndConversions Windows.Screens Windows.Fixed3OnEvery40009thFloat
                     PROPERTIES TIMEOUT 900)
