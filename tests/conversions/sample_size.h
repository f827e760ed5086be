// How large a sample the conversions' oracle tests draw. Under an emulator (the cross builds' tests run under
// qemu: KORVANE2_EMULATED) every check costs ten times as much or more: there the random samples are a quarter as
// large and the stride through all floats four times as long, so that every kind of case is still drawn.
#ifndef KORVANE2_TESTS_SAMPLE_SIZE_H
#define KORVANE2_TESTS_SAMPLE_SIZE_H

#include <cstdint>

#ifdef KORVANE2_EMULATED
inline constexpr int sample_share = 4;
inline constexpr std::uint64_t all_floats_stride = 16381;  // a prime, as 4093 is: every low bit pattern comes up
#else
inline constexpr int sample_share = 1;
inline constexpr std::uint64_t all_floats_stride = 4093;
#endif

// n, or its share under an emulator.
constexpr int samples(int n) { return n / sample_share; }

#endif
