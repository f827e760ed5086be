# The program for x86-64 Linux against musl, Debian's musl-tools, as one static binary that runs on any x86-64
# Linux. The program uses nothing of the C++ library but its headers: g++ compiles with libstdc++'s header
# folders and musl's C headers (musl-gcc's specs file), and links musl's C library alone. GoogleTest cannot be
# built this way: configure with KORVANE2_TESTS=OFF, and test this binary with the glibc build's tests
# (KORVANE2_PROGRAM_UNDER_TEST, see tests/cross/cross.sh).
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(korvane2_musl_specs /usr/lib/x86_64-linux-musl/musl-gcc.specs)
if(NOT EXISTS ${korvane2_musl_specs})
  message(FATAL_ERROR "${korvane2_musl_specs} not found (Debian: musl-tools)")
endif()
execute_process(COMMAND g++ -dumpversion OUTPUT_VARIABLE korvane2_gcc_version OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND g++ -dumpmachine OUTPUT_VARIABLE korvane2_gcc_machine OUTPUT_STRIP_TRAILING_WHITESPACE)
set(CMAKE_C_FLAGS_INIT "-specs=${korvane2_musl_specs}")
set(CMAKE_CXX_FLAGS_INIT "-specs=${korvane2_musl_specs} -isystem /usr/include/c++/${korvane2_gcc_version} \
-isystem /usr/include/${korvane2_gcc_machine}/c++/${korvane2_gcc_version} \
-include ${CMAKE_CURRENT_LIST_DIR}/musl_cxx_headers.h")
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
