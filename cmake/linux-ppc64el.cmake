# 64-bit little-endian POWER Linux (ppc64el), run here under qemu.
set(korvane2_triplet powerpc64le-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(korvane2_qemu qemu-ppc64le-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
