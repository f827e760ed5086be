// What a C library gives the other builds, written for the DOS build, which has none: the memory and string
// functions the program calls, and the 64-bit unsigned division that the compiler leaves to a helper in 16-bit
// code. Each is the plainest form of its standard contract. They are defined here under names of their own, so
// that the host's tests can check them against its C library; dos/freestanding.cpp gives them their C names.
#ifndef KORVANE2_DOS_FREESTANDING_H
#define KORVANE2_DOS_FREESTANDING_H

#include <cstddef>
#include <cstdint>

namespace freestanding {

inline void* copy(void* to, const void* from, std::size_t n) {
    auto* d = static_cast<unsigned char*>(to);
    const auto* s = static_cast<const unsigned char*>(from);
    while (n-- > 0) *d++ = *s++;
    return to;
}

inline void* move(void* to, const void* from, std::size_t n) {
    auto* d = static_cast<unsigned char*>(to);
    const auto* s = static_cast<const unsigned char*>(from);
    if (d <= s) {
        while (n-- > 0) *d++ = *s++;
    } else {  // the ranges may overlap with the destination above: copy from the end
        while (n-- > 0) d[n] = s[n];
    }
    return to;
}

inline void* fill(void* to, int c, std::size_t n) {
    auto* d = static_cast<unsigned char*>(to);
    while (n-- > 0) *d++ = static_cast<unsigned char>(c);
    return to;
}

inline const void* find_byte(const void* in, int c, std::size_t n) {
    const auto* s = static_cast<const unsigned char*>(in);
    for (; n > 0; --n, ++s) {
        if (*s == static_cast<unsigned char>(c)) return s;
    }
    return nullptr;
}

inline std::size_t length(const char* s) {
    std::size_t n = 0;
    while (s[n] != '\0') ++n;
    return n;
}

inline int compare_at_most(const char* a, const char* b, std::size_t n) {
    for (; n > 0; --n, ++a, ++b) {
        const auto x = static_cast<unsigned char>(*a);
        const auto y = static_cast<unsigned char>(*b);
        if (x != y) return x < y ? -1 : 1;
        if (x == '\0') return 0;
    }
    return 0;
}

// n / d and n % d for d != 0, one bit at a time: shifts, comparisons and subtractions, which the compiler does
// inline, and never a 64-bit division, which would call this again.
struct Quotient {
    std::uint64_t quotient;
    std::uint64_t remainder;
};
inline Quotient divide(std::uint64_t n, std::uint64_t d) {
    std::uint64_t q = 0;
    std::uint64_t r = 0;
    for (int bit = 63; bit >= 0; --bit) {
        // r is at most the bits of n above this one, n >> (bit + 1) < 2^63: the shift loses nothing.
        r = (r << 1) | ((n >> bit) & 1);
        if (r >= d) {
            r -= d;
            q |= std::uint64_t{1} << bit;
        }
    }
    return {q, r};
}

}  // namespace freestanding

#endif
