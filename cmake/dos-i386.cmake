# Cross-compiling korvane2 for MS-DOS with clang: a tiny-model .COM program of 16-bit real-mode code for a 386
# or later, with or without a math coprocessor. There is no C library for this target: the process's start and
# end, the few C library functions the code calls and its floating-point arithmetic are the project's own
# (dos/). The headers are those of the i686 cross packages (Debian: g++-i686-linux-gnu); the link is GNU ld
# with cmake/dos_com.ld.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(KORVANE2_DOS ON)

set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
find_program(KORVANE2_DOS_LINKER ld REQUIRED)

# -m16: 16-bit code that uses the 386's 32-bit registers through operand prefixes. No position-independent code
# (a .COM is loaded at one fixed offset), no unwind tables, no exceptions or run-time type information, and no
# guards around local statics (one thread). No x87 instruction either: every float and double operation becomes
# a call of a helper of dos/soft_float.cpp, and KORVANE2_SOFT_FLOAT tells the sources so. The backend's
# soft-float feature does that for the code while the front end still knows long double, which <limits>
# declares (-mno-x87 would refuse it).
set(dos_flags "-m16 -march=i386 -ffreestanding -fno-pic -fno-asynchronous-unwind-tables -ffp-contract=off \
-Xclang -target-feature -Xclang +soft-float -DKORVANE2_SOFT_FLOAT")
set(CMAKE_C_FLAGS_INIT "${dos_flags}")
set(CMAKE_CXX_FLAGS_INIT "${dos_flags} -fno-exceptions -fno-rtti -fno-threadsafe-statics")
set(CMAKE_ASM_FLAGS_INIT "${dos_flags}")

# Linking a .COM: one binary image loaded at offset 100h of its segment, entered at `start`.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(CMAKE_CXX_LINK_EXECUTABLE
    "${KORVANE2_DOS_LINKER} -m elf_i386 -T ${CMAKE_CURRENT_LIST_DIR}/dos_com.ld -e start --no-warn-rwx-segments <LINK_FLAGS> <OBJECTS> -o <TARGET> <LINK_LIBRARIES>")
