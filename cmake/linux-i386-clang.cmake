# 32-bit x86 Linux code as the DOS build's compiler makes it: clang for a 386, so float and double arithmetic on
# the x87 alone, with the DOS build's flags but for 32-bit code, which qemu can run. DOSBox runs the x87 on the
# host's doubles and cannot show a fault of precision; qemu models the x87's 80-bit registers and its precision
# control, so the DOS build's arithmetic is proven here (tests/dos/x87).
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
