# 32-bit ARMv7 Linux with hardware floating point (armhf: a Raspberry Pi 2 onwards with a 32-bit system), run here
# under qemu as a Cortex-A7, the Pi 2's CPU, so that an instruction of a later ARM anywhere stops the tests.
set(korvane2_triplet arm-linux-gnueabihf)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(korvane2_qemu qemu-arm-static)
set(korvane2_qemu_options -cpu cortex-a7)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
