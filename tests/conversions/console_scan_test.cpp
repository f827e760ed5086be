// The "%f" conversion: which characters an attempt takes, and the float it stores.
// Expected floats come from exact decimal arithmetic; the hard ones are texts whose nearest double lies exactly
// halfway between two floats, where a direct decimal-to-float conversion would round the other way.

#include "console_scan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "float_bits.h"

namespace {

struct Syntax {
    std::string text;
    std::size_t length;
    bool has_digits;
    bool needs_more;
};

const std::string digits_348(348, '7');
const std::string digits_349(349, '7');

TEST(ScanNumber, TakesWhatTheSyntaxAcceptsAndNoMore) {
    const Syntax cases[] = {
        {"", 0, false, true},
        {"112.345b", 7, true, false},
        {"112.345", 7, true, true},  // the next character could still continue it
        {"112.345\n", 7, true, false},
        {"-5b", 2, true, false},
        {"+5b", 2, true, false},
        {"-", 1, false, true},
        {"+b", 1, false, false},  // the sign is consumed even though no number follows
        {"--5", 1, false, false},
        {".b", 1, false, false},
        {".5.", 2, true, false},
        {"5.b", 2, true, false},
        {"5.5.5", 3, true, false},  // one point only
        {"1e5e", 3, true, false},
        {"1e+b", 3, true, false},  // e and its sign are taken without exponent digits
        {"1E-", 3, true, true},
        {"1e", 2, true, true},
        {"1e+-5", 3, true, false},
        {"1e5.5", 3, true, false},  // no point in the exponent
        {".e5", 1, false, false},   // no exponent before a digit
        {"e5", 0, false, false},
        {"inf", 0, false, false},
        {"nan", 0, false, false},
        {"0x1p3", 1, true, false},  // no hexadecimal: 0, then the letter x
        {" 5", 0, false, false},    // white space is the caller's to skip
        {std::string{'\xff', '5'}, 0, false, false},
        {std::string{'5', '\0', '5'}, 1, true, false},  // a NUL is a character like any other
    };
    for (const Syntax& c : cases) {
        SCOPED_TRACE(c.text);
        const NumberScan scan = scan_number(c.text.data(), c.text.size());
        EXPECT_EQ(scan.length, c.length);
        EXPECT_EQ(scan.has_digits, c.has_digits);
        EXPECT_EQ(scan.needs_more, c.needs_more);
    }
}

TEST(ScanNumber, StopsAt349CharactersAfterTheSign) {
    const Syntax cases[] = {
        {digits_349 + "7", 349, true, false},
        {digits_349, 349, true, false},  // at the cap nothing can follow, so nothing more is needed
        {digits_348, 348, true, true},
        {"+" + digits_349 + "7", 350, true, false},
        {"-" + digits_348 + "e5", 350, true, false},  // the e is the 349th: its digit is left over
        {std::string(347, '7') + "e+5", 349, true, false},
        {std::string(348, '7') + ".5", 349, true, false},
        {std::string(349, '.'), 1, false, false},
        {std::string(348, '0') + "." + "5", 349, true, false},
    };
    for (const Syntax& c : cases) {
        SCOPED_TRACE(c.text.size());
        const NumberScan scan = scan_number(c.text.data(), c.text.size());
        EXPECT_EQ(scan.length, c.length);
        EXPECT_EQ(scan.has_digits, c.has_digits);
        EXPECT_EQ(scan.needs_more, c.needs_more);
    }
}

// The stored float of a whole number text.
std::uint32_t value_bits(const std::string& text) { return bits_of(number_value(text.data(), text.size())); }

struct Value {
    std::string text;
    std::uint32_t bits;
};

void expect_values(const std::initializer_list<Value>& cases) {
    for (const Value& c : cases) EXPECT_EQ(value_bits(c.text), c.bits) << c.text;
}

TEST(NumberValue, OrdinarySpeeds) {
    expect_values({{"112.345", 0x42E0B0A4},
                   {"+112.345", 0x42E0B0A4},
                   {"-5", 0xC0A00000},
                   {"-0", 0x80000000},
                   {".5", 0x3F000000},
                   {"5.", 0x40A00000},
                   {"1e", 0x3F800000},
                   {"1e+", 0x3F800000},
                   {"1E-", 0x3F800000},
                   {"10e0", 0x41200000},
                   {"0.0000000001e10", 0x3F800000},
                   {"1e00000000000000000000000000000000005", 0x47C35000}});
}

TEST(NumberValue, RoundsToTheDoubleFirstThenToTheFloat) {
    // 1 + 2^-24 is the midpoint between 1 and the next float. A text a hair above it is nearest to that double,
    // and the double's tie goes to the even float, 1.0; a direct conversion would give 1 + 2^-23.
    expect_values({{"1.000000059604644775390625", 0x3F800000},       // the midpoint itself: tie to even
                   {"1.00000005960464477539062500001", 0x3F800000},  // just above it
                   {"1.000000178813934326171875", 0x3F800002},       // 1 + 3 * 2^-24: tie to even, upwards
                   {"1.00000017881393432617187499999", 0x3F800002},  // just below it
                   // 2^-150, half the smallest float: just above it still goes through the tie to zero.
                   {"7.0064923216240853546186479164495806564013097093825788587853414194489554134293030074331909"
                    "418106079101563e-46",
                    0x00000000}});
}

TEST(NumberValue, EndsOfTheFloatRange) {
    expect_values({{"1e-45", 0x00000001},
                   {"1.401298464324817e-45", 0x00000001},
                   {"1.1754942e-38", 0x007FFFFF},   // largest subnormal
                   {"1.17549435e-38", 0x00800000},  // smallest normal
                   {"3.4028234663852886e38", 0x7F7FFFFF},
                   {"3.4028235e38", 0x7F7FFFFF},
                   {"3.40282356779733661637539395458142568448e38", 0x7F800000},  // the midpoint to 2^128: even
                   {"3.4028235677973365e38", 0x7F800000},
                   {"3.402823567797336e38", 0x7F7FFFFF},  // below the midpoint
                   {"1e39", 0x7F800000},
                   {"-1e39", 0xFF800000}});
}

TEST(NumberValue, BeyondTheDoubleRange) {
    expect_values({{"1e400", 0x7F800000},
                   {"-1e400", 0xFF800000},
                   {"1e99999999999999999999", 0x7F800000},
                   {"1e-400", 0x00000000},
                   {"-1e-400", 0x80000000},
                   {"2.4703282292062327e-324", 0x00000000},  // below half the smallest double
                   {"1e-99999999999999999999", 0x00000000}});
}

TEST(NumberValue, LongMantissas) {
    // 349 characters: the value needs every digit of them.
    const std::string ones = "0." + std::string(346, '0') + "1";  // 10^-347: zero as a double
    EXPECT_EQ(value_bits(ones), 0x00000000u);
    const std::string third = "0." + std::string(347, '3');
    EXPECT_EQ(value_bits(third), 0x3EAAAAABu);
    const std::string leading_zeros = std::string(348, '0') + "5";
    EXPECT_EQ(value_bits(leading_zeros), 0x40A00000u);
    const std::string midpoint_then_more = "1.000000059604644775390625" + std::string(322, '0') + "1";
    ASSERT_EQ(midpoint_then_more.size(), 349u);
    EXPECT_EQ(value_bits(midpoint_then_more), 0x3F800000u);

    // A sign and 349 characters, the longest attempt, whose value needs the last of them: the exact midpoint
    // between the double 0x1.999999p-4 (the midpoint between two floats) and the next double up, then zeros and a
    // final 1, is nearest to that next double, and so to the upper float; without the 1, both ties go to even.
    const std::string double_midpoint = "0.099999997764825827861745466407228377647697925567626953125";
    const std::string longest = "-" + double_midpoint + std::string(289, '0') + "1";
    ASSERT_EQ(longest.size(), 1 + scan_number_max);
    EXPECT_EQ(value_bits(longest), 0xBDCCCCCDu);
    EXPECT_EQ(value_bits("+" + double_midpoint + std::string(290, '0')), 0x3DCCCCCCu);
}

}  // namespace

// The general conversion, at the level of the double, on the texts that are hardest to round: ties between two
// doubles, a hair either side of them, and the ends of the range, where the step from normal to subnormal, to
// the largest double and to infinity lies.
TEST(NumberDouble, GeneralConversionRoundsEachTextToTheNearestDouble) {
    const struct {
        const char* text;
        std::uint64_t bits;
    } cases[] = {
        {"9007199254740993", 0x4340000000000000},         // 2^53 + 1, a tie: to the even 2^53
        {"9007199254740995", 0x4340000000000002},         // 2^53 + 3, a tie: to the even 2^53 + 4
        {"9007199254740993.000001", 0x4340000000000001},  // a hair above the tie
        {"9007199254740992.999999", 0x4340000000000000},  // a hair below it
        {"1e23", 0x44B52D02C7E14AF6},
        {"2.2250738585072011e-308", 0x000FFFFFFFFFFFFF},  // the largest subnormal
        {"2.2250738585072014e-308", 0x0010000000000000},  // the smallest normal
        {"4.9406564584124654e-324", 0x0000000000000001},
        {"2.4703282292062328e-324", 0x0000000000000001},  // just above half the smallest subnormal
        {"2.4703282292062327e-324", 0x0000000000000000},  // just below it
        {"1.7976931348623157e308", 0x7FEFFFFFFFFFFFFF},
        {"1.7976931348623158e308", 0x7FEFFFFFFFFFFFFF},  // below the midpoint with 2^1024
        {"1.7976931348623159e308", 0x7FF0000000000000},  // above it: infinity
        {"-1e-400", 0x8000000000000000},
        {"123456789012345678901234567890", 0x45F8EE90FF6C373E},
    };
    for (const auto& c : cases) {
        const double value = number_double(c.text, std::strlen(c.text));
        std::uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        EXPECT_EQ(bits, c.bits) << c.text;
    }
}
