// The DOS build's own memory and string functions and its 64-bit division, by their own names and by the C names
// the program links, against the host's C library and the host's own division, on the cases where such code goes wrong:
// empty ranges, overlapping moves either way, bytes above 127, a limit that ends inside or past a string, divisors with
// the top bit set.
#include "dos/freestanding.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>

// The same functions under the C names that the program links (dos/freestanding.cpp), renamed here so that they
// do not take the place of the host's own.
#define memcpy dos_memcpy
#define memmove dos_memmove
#define memset dos_memset
#define memchr dos_memchr
#define strlen dos_strlen
#define strncmp dos_strncmp
#define __udivdi3 dos_udivdi3
#define __umoddi3 dos_umoddi3
#include "dos/freestanding.cpp"
#undef memcpy
#undef memmove
#undef memset
#undef memchr
#undef strlen
#undef strncmp
#undef __udivdi3
#undef __umoddi3

namespace {

// Each function by both of its names: the one the host's tests can call, and the C name the program links.
struct Functions {
    const char* name;
    void* (*copy)(void*, const void*, std::size_t);
    void* (*move)(void*, const void*, std::size_t);
    void* (*fill)(void*, int, std::size_t);
    const void* (*find_byte)(const void*, int, std::size_t);
    std::size_t (*length)(const char*);
    int (*compare_at_most)(const char*, const char*, std::size_t);
    freestanding::Quotient (*divide)(std::uint64_t, std::uint64_t);
};

const Functions both_names[] = {
    {"freestanding", freestanding::copy, freestanding::move, freestanding::fill, freestanding::find_byte,
     freestanding::length, freestanding::compare_at_most, freestanding::divide},
    {"C_names", dos_memcpy, dos_memmove, dos_memset,
     [](const void* in, int c, std::size_t n) -> const void* { return dos_memchr(in, c, n); }, dos_strlen, dos_strncmp,
     [](std::uint64_t n, std::uint64_t d) {
         return freestanding::Quotient{dos_udivdi3(n, d), dos_umoddi3(n, d)};
     }},
};

void PrintTo(const Functions& f, std::ostream* os) { *os << f.name; }

class Freestanding : public testing::TestWithParam<Functions> {};

TEST_P(Freestanding, CopyFillAndFindAgreeWithTheCLibrary) {
    const Functions& f = GetParam();
    char from[16] =
        "abc\xff"
        "defghijklmn";
    char a[16] = {}, b[16] = {};
    EXPECT_EQ(f.copy(a, from, 0), a);
    f.copy(a, from, 16);
    std::memcpy(b, from, 16);
    EXPECT_EQ(std::memcmp(a, b, 16), 0);
    f.fill(a + 3, 0x1FF, 5);  // the byte is the value converted to unsigned char
    std::memset(b + 3, 0x1FF, 5);
    EXPECT_EQ(std::memcmp(a, b, 16), 0);
    for (int c : {int{'a'}, int{'n'}, 0xff, -1, int{'z'}, 0}) {
        EXPECT_EQ(f.find_byte(from, c, sizeof from), std::memchr(from, c, sizeof from)) << c;
    }
    EXPECT_EQ(f.find_byte(from, 'a', 0), nullptr);
}

TEST_P(Freestanding, MoveKeepsOverlappingRangesIntactEitherWay) {
    for (int shift : {-5, -1, 0, 1, 5}) {
        char a[32], b[32];
        for (int i = 0; i < 32; ++i) a[i] = b[i] = static_cast<char>('A' + i);
        GetParam().move(a + 10 + shift, a + 10, 12);
        std::memmove(b + 10 + shift, b + 10, 12);
        EXPECT_EQ(std::string(a, 32), std::string(b, 32)) << shift;
    }
}

TEST_P(Freestanding, StringFunctionsAgreeWithTheCLibrary) {
    const Functions& f = GetParam();
    for (const char* s : {"", "a", "menu text\n", "\xff\x80"}) EXPECT_EQ(f.length(s), std::strlen(s));
    const struct {
        const char* a;
        const char* b;
        std::size_t n;
    } comparisons[] = {{"%.3f", "%.3f", 4}, {"%.3d", "%.3f", 4}, {"%.3d", "%.3f", 3},   {"%s", "%.3f", 4},
                       {"ab", "abc", 5},    {"abc", "ab", 5},    {"a\xff", "a\x01", 2}, {"x", "y", 0}};
    for (const auto& c : comparisons) {
        const int want = std::strncmp(c.a, c.b, c.n);
        const int got = f.compare_at_most(c.a, c.b, c.n);
        EXPECT_EQ((got > 0) - (got < 0), (want > 0) - (want < 0)) << c.a << " " << c.b << " " << c.n;
    }
}

TEST_P(Freestanding, DivisionAgreesWithTheHostsOnEveryKindOfDivisor) {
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
        const freestanding::Quotient q = GetParam().divide(n, d);
        ASSERT_EQ(q.quotient, n / d) << n << " / " << d;
        ASSERT_EQ(q.remainder, n % d) << n << " % " << d;
    }
}

INSTANTIATE_TEST_SUITE_P(BothNames, Freestanding, testing::ValuesIn(both_names),
                         [](const testing::TestParamInfo<Functions>& info) { return std::string(info.param.name); });

}  // namespace
