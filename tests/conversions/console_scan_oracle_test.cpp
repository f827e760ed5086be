// The "%f" conversion against the oracle of scan_oracle.h on a large generated set of texts, random and
// adversarial: what each text gives up to the read, and the float it stores. The generator's seed is fixed, so
// every run checks the same texts.

#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <utility>

#include "console_float.h"
#include "float_bits.h"
#include "midpoint_texts.h"
#include "sample_size.h"
#include "scan_oracle.h"
#if KORVANE2_X87
#include "x87_control_word.h"
#endif

namespace {

class ScanOracle : public testing::Test {
protected:
    std::mt19937_64 random{20261222};
    int failures = 0;

    void expect(const std::string& text) {
        if (failures == 10) return;
        const std::string mismatch = scan_mismatch(text.data(), text.size());
        if (mismatch.empty()) return;
        ADD_FAILURE() << mismatch;
        ++failures;
    }
    std::uint64_t below(std::uint64_t n) { return std::uniform_int_distribution<std::uint64_t>(0, n - 1)(random); }
    std::string digits(std::size_t n) {
        std::string s;
        for (std::size_t i = 0; i < n; ++i) s += static_cast<char>('0' + below(10));
        return s;
    }
    // The exact midpoint above a positive finite float, and texts a hair either side of it.
    void expect_midpoint_texts(float low) {
        for (const std::string& text : midpoint_texts(low)) expect(text);
        const std::string text = exact_decimal(midpoint_above(low));
        const std::size_t e = text.find('e');
        const std::string mantissa = text.substr(0, e);
        const std::string exponent = text.substr(e);
        const std::string dotted = mantissa.find('.') == std::string::npos ? mantissa + "." : mantissa;
        expect(dotted + std::string(8, '0') + "1" + exponent);  // a little above: for most, still the tie's double
        std::string lower = mantissa;                           // a hair below: ...d-1 then nines
        std::size_t i = lower.size() - 1;
        while (lower[i] == '0' || lower[i] == '.') {
            if (lower[i] == '0') lower[i] = '9';
            --i;
        }
        --lower[i];
        if (lower.find('.') == std::string::npos) lower += ".";
        expect(lower + std::string(25, '9') + exponent);
    }
};

TEST_F(ScanOracle, RandomTexts) {
    const char alphabet[] = "0123456789012345678901234567890123456789..eE+-+- \nxinq";
    for (int n = 0; n < samples(200000); ++n) {
        std::string text;
        const std::size_t length = below(30);
        for (std::size_t i = 0; i < length; ++i) text += alphabet[below(sizeof alphabet - 1)];
        expect(text);
    }
}

TEST_F(ScanOracle, RandomDecimalNumbers) {
    const char* signs[] = {"", "+", "-"};
    const char* markers[] = {"e", "E", "e+", "e-", "E-"};
    for (int n = 0; n < samples(100000); ++n) {
        std::string text = std::string(signs[below(3)]) + digits(below(12));
        if (below(2)) text.append(".").append(digits(below(12)));
        if (below(2)) text += markers[below(5)] + digits(below(4));
        expect(text);
    }
}

TEST_F(ScanOracle, MidpointsBetweenNeighbouringFloats) {
    for (int n = 0; n < samples(20000); ++n) {
        expect_midpoint_texts(float_of(static_cast<std::uint32_t>(below(0x7F7FFFFF))));  // normal or subnormal
    }
    for (int n = 0; n < samples(5000); ++n) expect_midpoint_texts(float_of(static_cast<std::uint32_t>(below(0x800000))));
    for (std::uint32_t bits : {0x00000000u, 0x00000001u, 0x007FFFFFu, 0x00800000u, 0x3F800000u, 0x7F7FFFFEu}) {
        expect_midpoint_texts(float_of(bits));
    }
}

TEST_F(ScanOracle, LargestFloatsAndJustPast) {
    // 0x7F7FFFFF up to its midpoint with 2^128, where the rounding goes to infinity.
    for (const char* text : {"3.4028234663852886e38", "3.4028235e38", "3.40282356779733661637539395458142568448e38",
                             "3.402823567797336616375393954581425684479e38", "340282356779733661637539395458142568448",
                             "340282356779733661637539395458142568447.99999", "3.5e38", "1e39", "-3.4028236e38",
                             "1.7976931348623157e308", "1.7976931348623159e308", "1e309"}) {
        expect(text);
    }
    for (int n = 0; n < samples(2000); ++n) expect("3.40282" + digits(below(40)) + "e38");
}

TEST_F(ScanOracle, SubnormalsAndUnderflow) {
    for (int n = 0; n < samples(20000); ++n) {
        expect(digits(1) + "." + digits(below(30)) + "e-" + std::to_string(38 + below(10)));
        expect("0." + std::string(37 + below(12), '0') + digits(1 + below(20)));
    }
    for (const char* text : {"1e-45", "7e-46", "7.1e-46", "1.4e-45", "2.4703282292062327e-324", "5e-324", "1e-400"}) {
        expect(text);
    }
}

TEST_F(ScanOracle, LongMantissasUpToAndPastTheCap) {
    for (int n = 0; n < samples(3000); ++n) {
        const std::size_t length = 300 + below(120);
        std::string text = below(2) ? "-" : "";
        text += digits(length);
        if (below(2)) text.insert(text.begin() + static_cast<std::ptrdiff_t>(1 + below(length - 1)), '.');
        if (below(3) == 0) text.insert(below(3) == 0 ? 1 : 0, std::string(200, '0'));
        if (below(2)) text.append("e").append(std::to_string(static_cast<int>(below(700)) - 350));
        expect(text);
    }
}

TEST_F(ScanOracle, ExponentsWithoutDigits) {
    const char* markers[] = {"e", "E", "e+", "e-", "E+", "E-"};
    const char* after[] = {"", "b", " ", "\n", "e", ".", "+", "x"};
    for (int n = 0; n < samples(20000); ++n) {
        std::string text = digits(1 + below(6));
        if (below(2)) text.append(".").append(digits(below(4)));
        expect(text.append(markers[below(6)]).append(after[below(8)]));
    }
}

// The fast path of the "%f" conversion, one IEEE operation, judged at the level of the double, before the
// rounding to a float can hide a wrong one: whatever text it takes, its double is the C library's, bit for bit.
class OneOperationPath : public ScanOracle {
protected:
    // Whether the path took the text, after checking what it gave.
    bool taken(const std::string& text) {
        double value = 0;
        if (!one_operation_double(text.data(), text.data() + text.size(), &value)) return false;
        const double want = std::strtod(text.c_str(), nullptr);
        EXPECT_EQ(bits_of_double(value), bits_of_double(want))
            << text << ": got " << std::hexfloat << value << ", want " << want;
        return true;
    }
    static std::uint64_t bits_of_double(double d) {
        std::uint64_t b;
        std::memcpy(&b, &d, sizeof b);
        return b;
    }
};

TEST_F(OneOperationPath, TakesWhatOneOperationRoundsExactly) {
    for (const char* text :
         {"112.345", "-0.5", "0", "-0", "0e999", "9007199254740992", "9007199254740992e22", "9007199254740992e-22",
          "1e22", "1e-22", "1234567890123456e-22", ".000000000000000000001", "4.940656458412465e-5"}) {
        EXPECT_TRUE(taken(text)) << text;
    }
}

TEST_F(OneOperationPath, RoundsOnceWhereTheX87WouldRoundTwice) {
    // Quotients and products whose exact value, rounded to the x87's 64-bit significand first, lands on a midpoint
    // between two doubles and then rounds the wrong way: the path must round them once, to 53 bits.
    const std::pair<const char*, double> cases[] = {
        {"672139400.3864519", 0x1.4080444317741p+29},     {"1379.345148709", 0x1.58d616ea9c5a5p+10},
        {"6258.172769556812", 0x1.8722c3aa02c41p+12},     {"6318063940267363e13", 0x1.984b9999f0b11p+95},
        {"5032351048926303e10", 0x1.4d0357c283b8dp+85},   {"8254343851976534e16", 0x1.04760f025e6a7p+106},
    };
    for (const auto& [text, want] : cases) {
        EXPECT_TRUE(taken(text)) << text;
        double value = 0;
        one_operation_double(text, text + std::strlen(text), &value);
        EXPECT_EQ(bits_of_double(value), bits_of_double(want)) << text << ": got " << std::hexfloat << value;
    }
}

#if KORVANE2_X87
// The path changes the x87's precision for its one operation and must leave the control word exactly as it found
// it, whatever that was.
TEST_F(OneOperationPath, GivesTheX87ControlWordBackAsFound) {
    for (const unsigned short found : x87_control_words) {
        for (const char* text : one_operation_texts) {
            const ControlWordLeft after = control_word_left(found, text);
            EXPECT_TRUE(after.took) << text;
            EXPECT_EQ(after.left, found) << std::hex << "found " << found << ", left " << after.left << " after "
                                         << text;
        }
    }
}
#endif

TEST_F(OneOperationPath, LeavesTheRestToTheGeneralConversion) {
    // Past 2^53 or 10^22 one operation would round twice: the integer, or the power of ten, would be inexact.
    for (const char* text : {"9007199254740993", "9007199254740993e-3", "1e23", "3e23", "1e-23", "7e-23",
                             "12345678901234567890", "1e400"}) {
        EXPECT_FALSE(taken(text)) << text;
    }
}

TEST_F(OneOperationPath, EveryTextItTakesGivesTheNearestDouble) {
    int took = 0;
    for (int n = 0; n < samples(200000); ++n) {
        std::string number = digits(1 + below(19));
        if (below(2)) number.insert(below(number.size() + 1), ".");
        const std::string text =
            (below(2) ? "-" : "") + number + "e" + std::to_string(static_cast<int>(below(60)) - 30);
        took += taken(text);
        if (HasFailure()) break;
    }
    EXPECT_GT(took, samples(50000));  // the edges above are not all it was tried on
}

}  // namespace
