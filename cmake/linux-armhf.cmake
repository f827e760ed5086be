# 32-bit ARM Linux with hardware floating point (armhf: a Raspberry Pi with a 32-bit system), run here under qemu.
set(korvane2_triplet arm-linux-gnueabihf)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(korvane2_qemu qemu-arm-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
