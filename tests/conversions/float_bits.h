// A float and its IEEE 754 bit pattern, either way round.
#ifndef KORVANE2_TESTS_FLOAT_BITS_H
#define KORVANE2_TESTS_FLOAT_BITS_H

#include <cstdint>
#include <cstring>

// Through memcpy rather than std::bit_cast, which the C++ library of the WebAssembly build (emscripten 3.1.6's
// libc++) does not have.
inline float float_of(std::uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
inline std::uint32_t bits_of(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

#endif
