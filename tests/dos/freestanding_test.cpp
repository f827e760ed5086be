// The DOS build's own memory and string functions and its 64-bit division, against the host's C library and
// the host's own division, on the cases where such code goes wrong: empty ranges, overlapping moves either way,
// bytes above 127, a limit that ends inside or past a string, divisors with the top bit set.
#include "dos/freestanding.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>

namespace {

TEST(Freestanding, CopyFillAndFindAgreeWithTheCLibrary) {
    char from[16] =
        "abc\xff"
        "defghijklmn";
    char a[16] = {}, b[16] = {};
    EXPECT_EQ(freestanding::copy(a, from, 0), a);
    freestanding::copy(a, from, 16);
    std::memcpy(b, from, 16);
    EXPECT_EQ(std::memcmp(a, b, 16), 0);
    freestanding::fill(a + 3, 0x1FF, 5);  // the byte is the value converted to unsigned char
    std::memset(b + 3, 0x1FF, 5);
    EXPECT_EQ(std::memcmp(a, b, 16), 0);
    for (int c : {int{'a'}, int{'n'}, 0xff, -1, int{'z'}, 0}) {
        EXPECT_EQ(freestanding::find_byte(from, c, sizeof from), std::memchr(from, c, sizeof from)) << c;
    }
    EXPECT_EQ(freestanding::find_byte(from, 'a', 0), nullptr);
}

TEST(Freestanding, MoveKeepsOverlappingRangesIntactEitherWay) {
    for (int shift : {-5, -1, 0, 1, 5}) {
        char a[32], b[32];
        for (int i = 0; i < 32; ++i) a[i] = b[i] = static_cast<char>('A' + i);
        freestanding::move(a + 10 + shift, a + 10, 12);
        std::memmove(b + 10 + shift, b + 10, 12);
        EXPECT_EQ(std::string(a, 32), std::string(b, 32)) << shift;
    }
}

TEST(Freestanding, StringFunctionsAgreeWithTheCLibrary) {
    for (const char* s : {"", "a", "menu text\n", "\xff\x80"}) EXPECT_EQ(freestanding::length(s), std::strlen(s));
    const struct {
        const char* a;
        const char* b;
        std::size_t n;
    } comparisons[] = {{"%.3f", "%.3f", 4}, {"%.3d", "%.3f", 4}, {"%.3d", "%.3f", 3},   {"%s", "%.3f", 4},
                       {"ab", "abc", 5},    {"abc", "ab", 5},    {"a\xff", "a\x01", 2}, {"x", "y", 0}};
    for (const auto& c : comparisons) {
        const int want = std::strncmp(c.a, c.b, c.n);
        const int got = freestanding::compare_at_most(c.a, c.b, c.n);
        EXPECT_EQ((got > 0) - (got < 0), (want > 0) - (want < 0)) << c.a << " " << c.b << " " << c.n;
    }
}

TEST(Freestanding, DivisionAgreesWithTheHostsOnEveryKindOfDivisor) {
    std::mt19937_64 random{19};
    const std::uint64_t edges[] = {1,
                                   2,
                                   3,
                                   10,
                                   1000,
                                   1000000000,
                                   0xFFFFFFFF,
                                   0x100000000,
                                   0x7FFFFFFFFFFFFFFF,
                                   0x8000000000000000,
                                   0x8000000000000001,
                                   0xFFFFFFFFFFFFFFFF};
    for (int i = 0; i < 200000; ++i) {
        const std::uint64_t n = i < 144 ? edges[i % 12] : random() >> (random() % 64);
        const std::uint64_t d = i < 144 ? edges[i / 12] : (random() >> (random() % 64)) | 1;
        const freestanding::Quotient q = freestanding::divide(n, d);
        ASSERT_EQ(q.quotient, n / d) << n << " / " << d;
        ASSERT_EQ(q.remainder, n % d) << n << " % " << d;
    }
}

}  // namespace
