// An exact judge of decimal-to-double conversion, with no floating-point arithmetic and no strtod: whether a
// double is the nearest one to a decimal text, ties to even, by comparing the text's exact value with the exact
// midpoints between that double and its neighbours, in big integers.
//
// The text is a number as the "%f" conversion accepts it: an optional sign, digits with at most one point, and
// an optional exponent whose digits may be missing.
#ifndef KORVANE2_TESTS_NEAREST_DOUBLE_ORACLE_H
#define KORVANE2_TESTS_NEAREST_DOUBLE_ORACLE_H

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// A non-negative integer in 32-bit limbs, least significant first; no leading zero limbs.
class Natural {
public:
    explicit Natural(std::uint64_t v = 0) {
        for (; v != 0; v >>= 32) limbs_.push_back(static_cast<std::uint32_t>(v));
    }
    void multiply(std::uint32_t factor) {
        std::uint64_t carry = 0;
        for (std::uint32_t& limb : limbs_) {
            const std::uint64_t product = std::uint64_t{limb} * factor + carry;  // < 2^64: no overflow
            limb = static_cast<std::uint32_t>(product);
            carry = product >> 32;
        }
        if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
        trim();
    }
    void add(std::uint32_t addend) {
        std::uint64_t carry = addend;
        for (std::size_t i = 0; carry != 0; ++i) {
            if (i == limbs_.size()) limbs_.push_back(0);
            const std::uint64_t sum = std::uint64_t{limbs_[i]} + carry;
            limbs_[i] = static_cast<std::uint32_t>(sum);
            carry = sum >> 32;
        }
    }
    void multiply_by_power_of_ten(int n) {
        for (; n >= 9; n -= 9) multiply(1000000000);
        for (; n > 0; --n) multiply(10);
    }
    void shift_left(int bits) {
        if (limbs_.empty()) return;
        limbs_.insert(limbs_.begin(), static_cast<std::size_t>(bits / 32), 0);
        for (int i = 0; i < bits % 32; ++i) multiply(2);
    }
    friend int compare(const Natural& a, const Natural& b) {
        if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
        for (std::size_t i = a.limbs_.size(); i-- > 0;) {
            if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
        }
        return 0;
    }
    bool zero() const { return limbs_.empty(); }

private:
    void trim() {
        while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
    }
    std::vector<std::uint32_t> limbs_;
};

// A decimal text as digits * 10^exponent.
struct Decimal {
    bool negative = false;
    Natural digits;
    int digit_count = 0;  // significant digits, leading zeros not counted
    long exponent = 0;
};

inline Decimal parse_decimal(const std::string& text) {
    Decimal d;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) d.negative = text[i++] == '-';
    bool point = false;
    for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
        if (text[i] == '.') {
            point = true;
            continue;
        }
        if (point) --d.exponent;
        if (d.digit_count == 0 && text[i] == '0') continue;
        d.digits.multiply(10);
        d.digits.add(static_cast<std::uint32_t>(text[i] - '0'));
        ++d.digit_count;
    }
    if (i < text.size()) {
        ++i;
        bool below = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) below = text[i++] == '-';
        long e = 0;
        for (; i < text.size(); ++i) e = e < 100000000 ? e * 10 + (text[i] - '0') : e;  // far beyond any double
        d.exponent += below ? -e : e;
    }
    return d;
}

// The sign of decimal - m * 2^e, for m >= 1.
inline int compare_with_binary(const Decimal& d, std::uint64_t m, int e) {
    Natural left = d.digits;
    Natural right(m);
    if (d.exponent >= 0) left.multiply_by_power_of_ten(static_cast<int>(d.exponent));
    if (d.exponent < 0) right.multiply_by_power_of_ten(static_cast<int>(-d.exponent));
    if (e >= 0) right.shift_left(e);
    if (e < 0) left.shift_left(-e);
    return compare(left, right);
}

// Empty when x is the double nearest to the text (ties to even, with overflow to infinity and underflow to zero
// as IEEE 754 rounds them), else why not.
inline std::string nearest_double_mismatch(const std::string& text, double x) {
    const Decimal d = parse_decimal(text);
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    if ((bits >> 63) != static_cast<std::uint64_t>(d.negative)) return "the sign is wrong";
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    if (biased == 0x7FF && fraction != 0) return "NaN";

    // Far outside the range of double the answer is plain, and the big integers would be needlessly huge.
    const long magnitude = d.exponent + d.digit_count;  // 10^(magnitude-1) <= |value| < 10^magnitude
    if (d.digits.zero() || magnitude < -400) return biased == 0 && fraction == 0 ? "" : "should be zero";
    if (magnitude > 400) return biased == 0x7FF ? "" : "should be infinite";

    // The midpoints around x, as (odd) * 2^(e-1), and whether x may take a tie (its mantissa is even).
    if (biased == 0x7FF) {  // infinity: the value is at least the midpoint between the largest double and 2^1024
        return compare_with_binary(d, (std::uint64_t{1} << 54) - 1, 970) >= 0 ? "" : "should be finite";
    }
    const std::uint64_t m = biased == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
    const int e = biased == 0 ? -1074 : biased - 1075;
    if (m == 0) {  // zero: the value is at most half the smallest subnormal, 2^-1075, a tie going to zero
        return compare_with_binary(d, 1, -1075) <= 0 ? "" : "should not be zero";
    }
    const bool even = m % 2 == 0;
    const bool binade_bottom = m == (std::uint64_t{1} << 52) && biased > 1;  // the neighbour below is closer
    const int below =
        binade_bottom ? compare_with_binary(d, 4 * m - 1, e - 2) : compare_with_binary(d, 2 * m - 1, e - 1);
    const int above = compare_with_binary(d, 2 * m + 1, e - 1);
    if (below < 0 || (below == 0 && !even)) return "the double below is nearer";
    if (above > 0 || (above == 0 && !even)) return "the double above is nearer";
    return "";
}

#endif
