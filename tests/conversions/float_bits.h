// A float and its IEEE 754 bit pattern, either way round.
#ifndef KORVANE2_TESTS_FLOAT_BITS_H
#define KORVANE2_TESTS_FLOAT_BITS_H

#include <bit>
#include <cstdint>

inline float float_of(std::uint32_t bits) { return std::bit_cast<float>(bits); }
inline std::uint32_t bits_of(float value) { return std::bit_cast<std::uint32_t>(value); }

#endif
