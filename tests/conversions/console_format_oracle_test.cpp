// The "%.3f" conversion against the independent oracle on a sample of all floats: every few-thousandth bit
// pattern, the ties (odd multiples of 1/16) and their neighbours, and the neighbourhoods of every boundary where
// the text changes shape. exhaustive_fixed3 checks every float (ctest, with KORVANE2_EXHAUSTIVE); this is a quick cut.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "console_format.h"
#include "fixed3_oracle.h"
#include "float_bits.h"
#include "sample_size.h"

namespace {

// Checks every pattern given, and stops the test after a handful of mismatches.
void expect_oracle(const std::vector<std::uint32_t>& patterns) {
    int mismatches = 0;
    for (const std::uint32_t bits : patterns) {
        const double value = static_cast<double>(float_of(bits));
        char text[format_fixed3_max];
        const std::string got(text, format_fixed3(value, text));
        const std::string want = fixed3_oracle(value);
        if (got == want) continue;
        ADD_FAILURE() << std::hexfloat << value << " (0x" << std::hex << bits << "): got " << got << ", want " << want;
        if (++mismatches == 10) return;
    }
}

// The 2 * radius + 1 finite non-negative patterns around a float.
void add_around(std::vector<std::uint32_t>& patterns, float centre, std::uint32_t radius = 64) {
    const std::uint32_t middle = bits_of(centre);
    for (std::uint32_t b = middle > radius ? middle - radius : 0; b <= middle + radius && b < 0x7F800000; ++b) {
        patterns.push_back(b);
    }
}

TEST(Fixed3Oracle, StridedSampleOfAllFloats) {
    std::vector<std::uint32_t> patterns;
    for (std::uint64_t bits = 0; bits < 0x7F800000; bits += all_floats_stride) {
        patterns.push_back(static_cast<std::uint32_t>(bits));
    }
    patterns.push_back(0x7F7FFFFF);
    expect_oracle(patterns);
}

TEST(Fixed3Oracle, TiesAndTheirNeighbours) {
    // A float is a tie at three decimals exactly when it is j/16 with j odd; j < 2^24 for it to be a float.
    std::vector<std::uint32_t> patterns;
    for (std::uint32_t j = 1; j < (1u << 24); j += j < 4096 || j > (1u << 24) - 4096 ? 2 : 2 * 211) {
        const float tie = static_cast<float>(j) / 16.0f;  // exact: j has at most 24 bits
        patterns.push_back(bits_of(tie) - 1);
        patterns.push_back(bits_of(tie));
        patterns.push_back(bits_of(tie) + 1);
    }
    expect_oracle(patterns);
}

TEST(Fixed3Oracle, BoundariesOfTheTextsShape) {
    std::vector<std::uint32_t> patterns;
    add_around(patterns, 0.0f);
    add_around(patterns, 0x1p-126f);  // the smallest normal
    add_around(patterns, 0.0005f);    // the half thousandth: 0.000 or 0.001
    for (int k = -149; k <= 127; ++k) add_around(patterns, std::ldexp(1.0f, k), 2);
    for (float p = 1e-3f; p < 1e38f; p *= 10.0f) {
        add_around(patterns, p);            // one more integer digit, and 10^16: the 16-digit rule
        add_around(patterns, p - 0.0005f);  // carries such as 9.9995 -> 10.000
    }
    add_around(patterns, 1e16f, 1024);
    add_around(patterns, 0x1p+53f, 1024);  // the largest double integers of one step
    add_around(patterns, 3.4028234e38f, 1024);
    expect_oracle(patterns);
}

TEST(Fixed3Oracle, OracleAgreesWithHandWorkedTexts) {
    // The oracle is only worth its name if it is right: it must match these, worked out by hand.
    EXPECT_EQ(fixed3_oracle(9068.0625), "9068.063");
    EXPECT_EQ(fixed3_oracle(0.9995), "1.000");
    EXPECT_EQ(fixed3_oracle(static_cast<double>(0.9995f)), "0.999");
    EXPECT_EQ(fixed3_oracle(0x1p+54), "18014398509481980.000");
    EXPECT_EQ(fixed3_oracle(0x1.a784379d99db4p+79), "1000000000000000000000000.000");
    EXPECT_EQ(fixed3_oracle(0x1p-1074), "0.000");
    EXPECT_EQ(fixed3_oracle(-0.0625), "-0.063");
}

}  // namespace
