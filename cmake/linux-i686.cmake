# 32-bit x86 Linux with the compiler's default flags, as a 32-bit distribution builds: float and double arithmetic
# runs on the x87 (no SSE2), which the program must get exact all the same. qemu runs it as a Pentium II, a CPU
# without SSE, so that an SSE instruction anywhere stops the tests; its x87 keeps 80-bit registers like the real one.
set(korvane2_triplet i686-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(korvane2_qemu qemu-i386-static)
set(korvane2_qemu_options -cpu pentium2)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
