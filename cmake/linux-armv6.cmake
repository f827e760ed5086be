# 32-bit ARM Linux as every Raspberry Pi runs it: ARMv6 with a VFPv2 floating-point unit (a Pi 1, Zero or Zero W),
# which every later 32-bit ARM (a Pi 2 onwards) runs too. Debian's armhf libraries are ARMv7 code, which a static
# link would pull in; its armel libraries are ARMv5TE, which an ARMv6 runs. The program's own code uses the VFP
# (softfp: floats passed in integer registers, as armel's libraries expect). qemu runs it as an ARM1176, the Pi
# 1's CPU, so that an ARMv7 instruction anywhere stops the tests.
set(korvane2_triplet arm-linux-gnueabi)
set(CMAKE_SYSTEM_PROCESSOR armv6l)
set(CMAKE_C_FLAGS_INIT "-march=armv6 -marm -mfpu=vfp -mfloat-abi=softfp")
set(CMAKE_CXX_FLAGS_INIT "-march=armv6 -marm -mfpu=vfp -mfloat-abi=softfp")
# An ARMv6 has no 64-bit atomic instructions (the sweep over every float counts with them): libatomic has them.
set(CMAKE_CXX_STANDARD_LIBRARIES_INIT -latomic)
set(korvane2_qemu qemu-arm-static)
set(korvane2_qemu_options -cpu arm1176)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
