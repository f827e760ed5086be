// The floating-point arithmetic of the DOS build, in integer instructions alone, so that KORVANE2.COM runs on a
// 386 or 486 without a math coprocessor. The compiler turns each float and double operation of this target into
// a call of a helper (cmake/dos-i386.cmake); these are the few that the program asks for, each the IEEE 754
// operation rounded to nearest, ties to even, with subnormals, infinities and signed zeros. A NaN comes out as
// the host's SSE makes it: an operand's NaN made quiet, the first operand's where both are NaNs, and an invalid
// operation's NaN negative with no payload. They work on the bits of their operands and results, under names of
// their own, so that the host's tests can check them against its own arithmetic; dos/soft_float.cpp gives them
// the compiler's names.
//
// A finite nonzero value is unpacked into a sign, a biased exponent and a significand with its leading bit set
// at a fixed place; subnormals are normalised, with an exponent of 0 or less. The rounding then packs it back
// (round_pack), as in John Hauser's SoftFloat: the significand's bits below the kept
// ones decide the rounding, the lowest of them sticky (set if any bit beyond was set).
#ifndef KORVANE2_DOS_SOFT_FLOAT_H
#define KORVANE2_DOS_SOFT_FLOAT_H

#include <cstdint>

namespace soft_float {

// An IEEE 754 binary format held in the unsigned integer Bits: float (Single) and double (Double).
template <typename Bits_, int fraction_bits_, int exponent_bits>
struct Format {
    using Bits = Bits_;
    static constexpr int fraction_bits = fraction_bits_;
    static constexpr Bits sign = Bits{1} << (sizeof(Bits) * 8 - 1);
    static constexpr Bits infinity = ((Bits{1} << exponent_bits) - 1) << fraction_bits;
    static constexpr Bits fraction = (Bits{1} << fraction_bits) - 1;
    static constexpr Bits quiet = Bits{1} << (fraction_bits - 1);
    static constexpr Bits invalid = sign | infinity | quiet;  // the NaN of 0 / 0, infinity / infinity, 0 * infinity
    static constexpr int bias = (1 << (exponent_bits - 1)) - 1;
    // A significand to round has its leading bit at bit `top`, the bit below the sign's; the rounding takes off
    // its `round_off` low bits.
    static constexpr int top = static_cast<int>(sizeof(Bits)) * 8 - 2;
    static constexpr int round_off = top - fraction_bits;
};
using Single = Format<std::uint32_t, 23, 8>;
using Double = Format<std::uint64_t, 52, 11>;

// The number of leading zero bits of a nonzero value, in shifts and comparisons (no instruction the compiler
// might leave to a helper).
inline int leading_zeros(std::uint64_t a) {
    int n = 0;
    for (int step = 32; step > 0; step /= 2) {
        if ((a >> (64 - step)) == 0) {
            n += step;
            a <<= step;
        }
    }
    return n;
}

// a >> distance, the lowest bit set if any bit shifted out was set.
template <typename Bits>
Bits shift_right_jam(Bits a, int distance) {
    constexpr int width = sizeof(Bits) * 8;
    if (distance >= width) return a != 0 ? 1 : 0;
    if (distance == 0) return a;
    return (a >> distance) | ((a << (width - distance)) != 0 ? 1 : 0);
}

// The value of sign and significand * 2^(exponent - bias - top + 1), the significand's leading bit at bit top:
// exponent is one less than the biased exponent of the result if it is normal. The low round_off bits are
// rounded off: to nearest, a tie to the even significand. Beyond the largest finite value it is infinity;
// below the smallest normal it is rounded once, as a subnormal (or zero).
template <typename F>
[[gnu::noinline]] typename F::Bits round_pack(typename F::Bits sign, int exponent, typename F::Bits significand) {
    using Bits = typename F::Bits;
    constexpr Bits half = Bits{1} << (F::round_off - 1);
    constexpr Bits round_mask = (Bits{1} << F::round_off) - 1;
    constexpr int largest = 2 * F::bias - 1;  // one less than the largest finite value's biased exponent
    if (exponent >= largest || exponent < 0) {
        if (exponent < 0) {
            significand = shift_right_jam(significand, -exponent);
            exponent = 0;
        } else if (exponent > largest || significand + half >= F::sign) {
            return sign | F::infinity;
        }
    }
    const Bits round_bits = significand & round_mask;
    significand = (significand + half) >> F::round_off;
    if (round_bits == half) significand &= ~Bits{1};  // a tie: to even
    if (significand == 0) exponent = 0;
    // The significand's leading bit, where it is set, adds the 1 that exponent lacks.
    return sign + (static_cast<Bits>(exponent) << F::fraction_bits) + significand;
}

// A finite nonzero magnitude's biased exponent and its significand with the leading bit at bit fraction_bits; a
// subnormal's exponent is 1 less the shift that normalises it.
template <typename F>
struct Unpacked {
    int exponent;
    typename F::Bits significand;
};
template <typename F>
[[gnu::noinline]] Unpacked<F> unpack(typename F::Bits magnitude) {
    const int exponent = static_cast<int>(magnitude >> F::fraction_bits);
    const typename F::Bits fraction = magnitude & F::fraction;
    if (exponent != 0) return {exponent, fraction | (F::fraction + 1)};
    const int shift = leading_zeros(fraction) - (63 - F::fraction_bits);
    return {1 - shift, static_cast<typename F::Bits>(fraction << shift)};
}

// a / b.
template <typename F>
typename F::Bits quotient(typename F::Bits a, typename F::Bits b) {
    using Bits = typename F::Bits;
    const Bits sign = (a ^ b) & F::sign;
    const Bits ma = a & ~F::sign;
    const Bits mb = b & ~F::sign;
    if (ma > F::infinity) return a | F::quiet;
    if (mb > F::infinity) return b | F::quiet;
    if (ma == F::infinity) return mb == F::infinity ? F::invalid : sign | F::infinity;
    if (mb == F::infinity) return sign;
    if (mb == 0) return ma == 0 ? F::invalid : sign | F::infinity;
    if (ma == 0) return sign;
    const Unpacked<F> x = unpack<F>(ma);
    const Unpacked<F> y = unpack<F>(mb);
    int exponent = x.exponent - y.exponent + F::bias - 1;
    Bits remainder = x.significand;
    if (remainder < y.significand) {  // the quotient below 1: one place more
        remainder <<= 1;
        --exponent;
    }
    // The quotient's bits, 1 <= remainder / divisor < 2, one a step: the leading bit lands at bit top.
    Bits q = 0;
    for (int bit = 0; bit <= F::top; ++bit) {
        q <<= 1;
        if (remainder >= y.significand) {
            remainder -= y.significand;
            q |= 1;
        }
        remainder <<= 1;
    }
    return round_pack<F>(sign, exponent, q | (remainder != 0 ? 1 : 0));
}

inline std::uint32_t divide(std::uint32_t a, std::uint32_t b) { return quotient<Single>(a, b); }
inline std::uint64_t divide(std::uint64_t a, std::uint64_t b) { return quotient<Double>(a, b); }

// a * b in double. The two significands, at bits 62 and 63, give a 128-bit product from four 32-bit products;
// its high half, the low half folded into the sticky bit, has its leading bit at bit 62 or 61.
inline std::uint64_t multiply(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t sign = (a ^ b) & Double::sign;
    const std::uint64_t ma = a & ~Double::sign;
    const std::uint64_t mb = b & ~Double::sign;
    if (ma > Double::infinity) return a | Double::quiet;
    if (mb > Double::infinity) return b | Double::quiet;
    if (ma == Double::infinity || mb == Double::infinity) {
        return ma == 0 || mb == 0 ? Double::invalid : sign | Double::infinity;
    }
    if (ma == 0 || mb == 0) return sign;
    const Unpacked<Double> x = unpack<Double>(ma);
    const Unpacked<Double> y = unpack<Double>(mb);
    int exponent = x.exponent + y.exponent - Double::bias;
    const std::uint64_t p = x.significand << 10;
    const std::uint64_t q = y.significand << 11;
    const std::uint64_t p_high = p >> 32;
    const std::uint64_t p_low = p & 0xFFFFFFFF;
    const std::uint64_t q_high = q >> 32;
    const std::uint64_t q_low = q & 0xFFFFFFFF;
    const std::uint64_t low = p_low * q_low;
    const std::uint64_t middle_1 = p_high * q_low;
    const std::uint64_t middle_2 = p_low * q_high;
    std::uint64_t high = p_high * q_high;
    std::uint64_t middle = middle_1 + middle_2;
    if (middle < middle_1) high += std::uint64_t{1} << 32;  // the carry out of the middle sum
    high += middle >> 32;
    const std::uint64_t low_sum = low + (middle << 32);
    if (low_sum < low) ++high;
    std::uint64_t significand = high | (low_sum != 0 ? 1 : 0);
    if (significand < (std::uint64_t{1} << 62)) {
        significand <<= 1;
        --exponent;
    }
    return round_pack<Double>(sign, exponent, significand);
}

// The difference of the two formats' exponent biases, and of their fractions' widths.
inline constexpr int bias_difference = Double::bias - Single::bias;
inline constexpr int fraction_difference = Double::fraction_bits - Single::fraction_bits;

// A float widened to double: always exact. A NaN keeps its sign and payload, made quiet.
inline std::uint64_t widen(std::uint32_t a) {
    const std::uint64_t sign = static_cast<std::uint64_t>(a & Single::sign) << 32;
    const std::uint32_t magnitude = a & ~Single::sign;
    if (magnitude >= Single::infinity) {
        const std::uint64_t fraction = magnitude & Single::fraction;
        return sign | Double::infinity | (fraction == 0 ? 0 : (fraction | Single::quiet) << fraction_difference);
    }
    if (magnitude == 0) return sign;
    const Unpacked<Single> x = unpack<Single>(magnitude);
    return sign | (static_cast<std::uint64_t>(x.exponent + bias_difference) << Double::fraction_bits) |
           (static_cast<std::uint64_t>(x.significand & Single::fraction) << fraction_difference);
}

// A double rounded to float. A NaN keeps its sign and the top of its payload, made quiet.
inline std::uint32_t narrow(std::uint64_t a) {
    const auto sign = static_cast<std::uint32_t>(a >> 32) & Single::sign;
    const int exponent = static_cast<int>((a & Double::infinity) >> Double::fraction_bits);
    const std::uint64_t fraction = a & Double::fraction;
    if (exponent == static_cast<int>(Double::infinity >> Double::fraction_bits)) {
        return sign | Single::infinity |
               (fraction == 0 ? 0 : static_cast<std::uint32_t>(fraction >> fraction_difference) | Single::quiet);
    }
    // The fraction's top 30 bits below the leading bit at bit 30, the rest folded into the sticky bit. A double's
    // subnormal, whose leading bit is not there, is far below half the smallest float: it rounds to zero all the
    // same.
    const auto top_fraction =
        static_cast<std::uint32_t>(shift_right_jam(fraction, Double::fraction_bits - Single::top));
    if (exponent == 0 && top_fraction == 0) return sign;
    return round_pack<Single>(sign, exponent - bias_difference - 1, top_fraction | (std::uint32_t{1} << Single::top));
}

// An unsigned 64-bit integer as the nearest double.
inline std::uint64_t from_unsigned(std::uint64_t a) {
    if (a == 0) return 0;
    const int shift = leading_zeros(a);
    // The leading bit at bit 62, the bit shifted out at the top (for a of 64 bits) folded into the sticky bit.
    const std::uint64_t significand = shift == 0 ? shift_right_jam(a, 1) : a << (shift - 1);
    return round_pack<Double>(0, Double::bias + Double::top - shift, significand);
}

// How a compares with b, floats: -1 below, 0 equal (the zeros are equal whatever their signs), 1 above, 2
// unordered (a NaN on either side).
inline int compare(std::uint32_t a, std::uint32_t b) {
    const std::uint32_t ma = a & ~Single::sign;
    const std::uint32_t mb = b & ~Single::sign;
    if (ma > Single::infinity || mb > Single::infinity) return 2;
    if (ma == 0 && mb == 0) return 0;
    const bool a_negative = (a & Single::sign) != 0;
    const bool b_negative = (b & Single::sign) != 0;
    if (a_negative != b_negative) return a_negative ? -1 : 1;
    if (ma == mb) return 0;
    // Of two magnitudes of one sign, the bits order them as integers do; a negative sign turns the order round.
    return (ma < mb) != a_negative ? -1 : 1;
}

}  // namespace soft_float

#endif
