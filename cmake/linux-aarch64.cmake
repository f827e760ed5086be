# 64-bit ARM Linux (ARM servers, a Raspberry Pi 3, 4 or 5 with a 64-bit system), run here under qemu.
set(korvane2_triplet aarch64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(korvane2_qemu qemu-aarch64-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
