// The "%.3f" conversion on hand-picked hard cases: exact ties (which the C library rounds to even), values just
// either side of them, carries, the 16-digit rule from 10^16 up, and the ends of the float and double ranges.
// Expected texts were worked out by exact decimal arithmetic, not by the conversion itself.

#include "console_format.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "fixed3_oracle.h"

namespace {

// The text of a value, written into a buffer with room to spare: every byte after the text must be as it was, so
// that a conversion that writes past its text, or past the room it promises, shows as a wrong result.
std::string fixed3(double value) {
    char text[2 * format_fixed3_max];
    std::memset(text, '#', sizeof text);
    const std::size_t length = format_fixed3(value, text);
    EXPECT_LE(length, format_fixed3_max) << std::hexfloat << value;
    EXPECT_EQ(std::string(text + length, sizeof text - length), std::string(sizeof text - length, '#'))
        << "bytes written after the text of " << std::hexfloat << value;
    return std::string(text, length);
}

struct Case {
    double value;
    const char* text;
};

void expect_all(const std::initializer_list<Case>& cases) {
    for (const Case& c : cases) EXPECT_EQ(fixed3(c.value), c.text) << std::hexfloat << c.value;
}

TEST(Fixed3, ExactTiesRoundAwayFromZero) {
    // Every tie at three decimals is an odd multiple of 1/16 (k/2000 with k odd is dyadic only when 125 | k).
    expect_all({{0.0625, "0.063"},  // half-to-even gives 0.062
                {0.3125, "0.313"},
                {0.5625, "0.563"},
                {1.8125, "1.813"},
                {9068.0625, "9068.063"},  // the lap time at 1 mph at Indy/Brickyard
                {1007.5625, "1007.563"},
                {100.0625, "100.063"},
                {0x1.0000000000001p+48, "281474976710656.063"},  // 2^48 + 1/16, a tie with 15 integer digits
                {-0.0625, "-0.063"}});
}

TEST(Fixed3, NeighboursOfATieRoundToTheNearest) {
    expect_all({{std::nextafter(0.0625, 0.0), "0.062"},
                {std::nextafter(0.0625, 1.0), "0.063"},
                {static_cast<double>(std::nextafter(0.0625f, 0.0f)), "0.062"},
                {static_cast<double>(std::nextafter(9068.0625f, 0.0f)), "9068.062"}});
}

TEST(Fixed3, CarriesIntoTheIntegerPart) {
    expect_all({{0.9995, "1.000"},                        // stored just above 0.9995
                {static_cast<double>(0.9995f), "0.999"},  // stored just below
                {9.9996, "10.000"},
                {999.9995, "1000.000"},
                {0x1.fffffffffffffp+51, "4503599627370495.500"}});
}

TEST(Fixed3, SmallValues) {
    expect_all({{0.0, "0.000"},
                {-0.0, "-0.000"},
                {0x1p-11, "0.000"},     // 0.00048828125: below half a thousandth
                {0x1.08p-11, "0.001"},  // 0.000503...: above it
                {0x1p-149, "0.000"},    // smallest float
                {0x1p-1074, "0.000"},   // smallest double
                {-0x1p-20, "-0.000"},
                {0.5, "0.500"},
                {0.02, "0.020"}});
}

TEST(Fixed3, IntegersBelowTenToTheSixteenArePrintedWhole) {
    expect_all({{180.0, "180.000"},
                {0x1p+52, "4503599627370496.000"},  // the first double without a fraction bit
                {9999999999999998.0, "9999999999999998.000"},
                {static_cast<double>(0x1.fffffep+23f), "16777215.000"}});
}

TEST(Fixed3, FromTenToTheSixteenOnlySixteenDigitsShow) {
    expect_all({{1e16, "10000000000000000.000"},
                {0x1p+54, "18014398509481980.000"},  // 18014398509481984: 17th digit 4 rounds down
                {0x1p+55, "36028797018963970.000"},  // 36028797018963968: 17th digit 8 rounds up
                {0x1p+100, "1267650600228229000000000000000.000"},
                {0x1.a784379d99db4p+79, "1000000000000000000000000.000"},  // 999999999999999983222784: carry
                {static_cast<double>(FLT_MAX), "340282346638528900000000000000000000000.000"},
                {static_cast<double>(3.4e38f), "339999995214436400000000000000000000000.000"},
                {-0x1p+100, "-1267650600228229000000000000000.000"}});
}

TEST(Fixed3, LargestDoubleShowsEveryIntegerDigit) {
    const std::string text = fixed3(DBL_MAX);
    EXPECT_EQ(text, "1797693134862316" + std::string(293, '0') + ".000");
    EXPECT_EQ(fixed3(-DBL_MAX), "-" + text);  // the longest text there is: it fills the room promised exactly
    EXPECT_EQ(fixed3(-DBL_MAX).size(), format_fixed3_max);
}

TEST(Fixed3, DoublesOfEveryMagnitudeUpToTheLargest) {
    // Every power of two from 2^52, where the integer conversion starts, to 2^1023, and a neighbour either side,
    // against the oracle: the integers whose bits reach the last limb of the conversion (2^960 and up) and whose
    // digits fill its buffers (309 of them from 10^308 up) among them.
    int mismatches = 0;
    for (int k = 52; k <= 1023 && mismatches < 10; ++k) {
        const double power = std::ldexp(1.0, k);
        for (const double value : {std::nextafter(power, 0.0), power, std::nextafter(power, INFINITY), -power}) {
            if (std::isinf(value)) continue;
            const std::string got = fixed3(value);
            const std::string want = fixed3_oracle(value);
            if (got != want) {
                ADD_FAILURE() << std::hexfloat << value << ": got " << got << ", want " << want;
                ++mismatches;
            }
        }
    }
}

TEST(Fixed3, InfinitiesAndNaNs) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    expect_all({{inf, "inf"}, {-inf, "-inf"}, {std::numeric_limits<double>::quiet_NaN(), "nan"}});
}

}  // namespace
