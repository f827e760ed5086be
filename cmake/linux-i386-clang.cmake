# 32-bit x86 Linux code from the DOS build's compiler: clang for a 386, with float and double arithmetic on the
# x87 alone, for 32-bit code, which qemu can run. KORVANE2.COM itself holds no x87 instruction (its arithmetic
# is dos/soft_float.h's), but the builds for 32-bit x86 without SSE2 compute on the x87; qemu models its 80-bit
# registers and its precision control, so the rounding that console_float.h adds for them is proven here
# (tests/dos/x87).
set(korvane2_triplet i686-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(korvane2_qemu qemu-i386-static)
set(korvane2_qemu_options -cpu pentium2)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${korvane2_triplet})
set(CMAKE_CXX_COMPILER_TARGET ${korvane2_triplet})
set(CMAKE_C_FLAGS_INIT "-march=i386 -ffp-contract=off")
set(CMAKE_CXX_FLAGS_INIT "-march=i386 -ffp-contract=off")
