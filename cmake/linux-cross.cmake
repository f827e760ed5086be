# The common part of the toolchain files for Linux on other CPUs (cmake/linux-*.cmake), which set
# korvane2_triplet (Debian's cross compilers are <triplet>-gcc and <triplet>-g++), CMAKE_SYSTEM_PROCESSOR and
# korvane2_qemu (the qemu-user emulator that runs the target's programs here).
# Everything is linked statically, so that the emulator needs no copy of the target's system, and the tests
# start every program of the target through the emulator (no binfmt_misc is needed).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${korvane2_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${korvane2_triplet}-g++)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Libraries, headers and CMake packages of the target only: the host's GoogleTest and libvterm are no use.
set(CMAKE_FIND_ROOT_PATH /usr/${korvane2_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} /usr/${korvane2_triplet}/lib/pkgconfig)

# The emulator runs the tests, and nothing else: a build without them (KORVANE2_TESTS=OFF, as the presets of the
# downloads) looks for none.
if(NOT DEFINED KORVANE2_TESTS OR KORVANE2_TESTS)
  find_program(korvane2_qemu_path ${korvane2_qemu})
  if(korvane2_qemu_path)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${korvane2_qemu_path} ${korvane2_qemu_options})
  else()
    set(korvane2_emulator_missing "${korvane2_qemu} not found (Debian: qemu-user-static)")
  endif()
endif()
