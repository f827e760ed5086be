#include "console_scan.h"

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <limits>

#include "console_float.h"

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The powers of ten that a double holds exactly: 5^22 < 2^53 but 5^23 > 2^53.
constexpr double exact_powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                          1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

constexpr std::uint32_t small_powers_of_ten[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// A non-negative integer of at most limbs_max 32-bit limbs, least significant first, for the general
// conversion. The largest it holds is the numerator or the denominator of a text's value shifted to give 55 bits
// of quotient: 10^(349 + 324) * 2^55 < 2^2292, 72 limbs.
class Natural {
public:
    static constexpr int limbs_max = 74;

    explicit Natural(std::uint32_t value) : used_(value != 0 ? 1 : 0) { limb_[0] = value; }

    // this = this * factor + addend.
    void multiply_add(std::uint32_t factor, std::uint32_t addend) {
        std::uint64_t carry = addend;
        for (int i = 0; i < used_; ++i) {
            const std::uint64_t product = std::uint64_t{limb_[i]} * factor + carry;  // < 2^64: no overflow
            limb_[i] = static_cast<std::uint32_t>(product);
            carry = product >> 32;
        }
        if (carry != 0) limb_[used_++] = static_cast<std::uint32_t>(carry);
    }

    void multiply_by_power_of_ten(int n) {
        for (; n >= 9; n -= 9) multiply_add(1000000000, 0);
        if (n > 0) multiply_add(small_powers_of_ten[n], 0);
    }

    void shift_left(int bits) {
        const int words = bits / 32;
        const int rest = bits % 32;
        if (used_ == 0) return;
        limb_[used_ + words] = 0;
        for (int i = used_ - 1; i >= 0; --i) {
            limb_[i + words + 1] |= rest == 0 ? 0 : limb_[i] >> (32 - rest);
            limb_[i + words] = limb_[i] << rest;
        }
        for (int i = 0; i < words; ++i) limb_[i] = 0;
        used_ += words + 1;
        trim();
    }

    void shift_right_one() {
        for (int i = 0; i < used_; ++i) limb_[i] = (limb_[i] >> 1) | (i + 1 < used_ ? limb_[i + 1] << 31 : 0);
        trim();
    }

    // this -= other, for other <= this.
    void subtract(const Natural& other) {
        std::uint32_t borrow = 0;
        for (int i = 0; i < used_; ++i) {
            const std::uint32_t o = i < other.used_ ? other.limb_[i] : 0;
            const std::uint64_t difference = std::uint64_t{limb_[i]} - o - borrow;
            limb_[i] = static_cast<std::uint32_t>(difference);
            borrow = static_cast<std::uint32_t>(difference >> 63);
        }
        trim();
    }

    int bit_length() const {
        if (used_ == 0) return 0;
        int bits = 32 * (used_ - 1);
        for (std::uint32_t top = limb_[used_ - 1]; top != 0; top >>= 1) ++bits;
        return bits;
    }

    bool zero() const { return used_ == 0; }

    friend bool operator>=(const Natural& a, const Natural& b) {
        if (a.used_ != b.used_) return a.used_ > b.used_;
        for (int i = a.used_ - 1; i >= 0; --i) {
            if (a.limb_[i] != b.limb_[i]) return a.limb_[i] > b.limb_[i];
        }
        return true;
    }

private:
    void trim() {
        while (used_ > 0 && limb_[used_ - 1] == 0) --used_;
    }
    std::uint32_t limb_[limbs_max] = {};
    int used_;
};

// An accepted attempt, read once for both conversions: its value is -1^negative * D * 10^exponent, where D is
// the integer of the significant digits, those from the first nonzero digit to the last digit before the
// exponent (zeros at the end included, the point left out).
struct Decimal {
    const char* first;      // the first significant digit, or the end when the digits are all zeros
    const char* end;        // one past the last digit before the exponent
    int significant;        // how many significant digits: at most scan_number_max
    long exponent;          // the decimal exponent
    std::uint64_t leading;  // the integer of the first 19 significant digits (10^19 - 1 < 2^64): D, if no more
    bool negative;
};

// The value of the exponent's digits in [p, end), behind an optional sign; 0 for none. Past 10^6 the value of the
// number is out of range anyway, so the count stops growing there.
long exponent_value(const char* p, const char* end) {
    bool below = false;
    if (p < end && (*p == '+' || *p == '-')) below = *p++ == '-';
    long e = 0;
    for (; p < end; ++p) e = e < 1000000 ? e * 10 + (*p - '0') : e;
    return below ? -e : e;
}

// Reads an accepted attempt [p, end): the leading zeros and a point among them first, then the significant
// digits. The digits after the point, its own place counted in neither, give the exponent of their last place.
inline Decimal read_decimal(const char* p, const char* end) {
    Decimal d = {nullptr, nullptr, 0, 0, 0, false};
    if (*p == '+' || *p == '-') d.negative = *p++ == '-';
    const char* point = nullptr;
    for (; p < end && (*p == '0' || *p == '.'); ++p) {
        if (*p == '.') point = p;
    }
    d.first = p;
    for (; p < end && *p != 'e' && *p != 'E'; ++p) {
        if (*p == '.') {
            point = p;
            continue;
        }
        if (d.significant < 19) d.leading = d.leading * 10 + static_cast<std::uint64_t>(*p - '0');
        ++d.significant;
    }
    d.end = p;
    if (point != nullptr) d.exponent = -(p - point - 1);
    if (p < end) d.exponent += exponent_value(p + 1, end);  // the exponent, whose digits may be missing
    return d;
}

// The fast path computes in IEEE 754 binary64 and rounds to nearest, once (double_quotient, double_product).
static_assert(std::numeric_limits<double>::is_iec559 && DBL_MANT_DIG == 53, "double must be IEEE 754 binary64");

// A text whose significant digits make an integer D <= 2^53 and whose decimal exponent k lies in [-22, 22] is
// D * 10^k, and D and 10^|k| are both exact doubles, so a single multiplication or division rounds the exact
// value once, to nearest.
bool one_operation(const Decimal& d, double* value) {
    double magnitude = 0.0;
    if (d.significant != 0) {
        // Past 19 significant digits leading is not D, but then it is at least 10^18, above 2^53 all the same.
        if (d.leading > (std::uint64_t{1} << 53) || d.exponent < -22 || d.exponent > 22) return false;
        const double mantissa = static_cast<double>(d.leading);  // exact: D <= 2^53
        magnitude = d.exponent < 0 ? double_quotient(mantissa, exact_powers_of_ten[-d.exponent])
                                   : double_product(mantissa, exact_powers_of_ten[d.exponent]);
    }
    *value = d.negative ? -magnitude : magnitude;
    return true;
}

// D without the zeros at its end, nine digits a step; *exponent becomes the decimal exponent that goes with it.
// The zeros only scale the value.
void put_significand(const Decimal& d, Natural* num, long* exponent) {
    const char* last = d.end;
    *exponent = d.exponent;
    for (; last > d.first && (last[-1] == '0' || last[-1] == '.'); --last) *exponent += last[-1] == '0' ? 1 : 0;
    std::uint32_t chunk = 0;
    int chunk_digits = 0;
    for (const char* p = d.first; p < last; ++p) {
        if (*p == '.') continue;
        chunk = chunk * 10 + static_cast<std::uint32_t>(*p - '0');
        if (++chunk_digits == 9) {
            num->multiply_add(1000000000, chunk);
            chunk = 0;
            chunk_digits = 0;
        }
    }
    if (chunk_digits > 0) num->multiply_add(small_powers_of_ten[chunk_digits], chunk);
}

// A quotient cut to an integer: num / den = (q + f) * 2^e with 0 <= f < 1; sticky tells whether f is not 0.
struct Quotient {
    std::uint64_t q;
    int e;
    bool sticky;
};

// num / den for num, den > 0, found bit by bit; num and den are used up. q has 54 bits, or fewer where e is held
// at -1075, where the last bit of q is worth half the smallest subnormal.
Quotient divide(Natural* num, Natural* den) {
    // This e gives 2^53 <= q < 2^55.
    int e = num->bit_length() - den->bit_length() - 54;
    if (e < -1075) e = -1075;
    if (e < 0) num->shift_left(-e);
    if (e > 0) den->shift_left(e);
    den->shift_left(55);  // den * 2^55 > num: each step halves it first, then takes one bit of q
    std::uint64_t q = 0;
    for (int bit = 54; bit >= 0; --bit) {
        den->shift_right_one();
        q <<= 1;
        if (*num >= *den) {
            num->subtract(*den);
            q |= 1;
        }
    }
    bool sticky = !num->zero();
    if (q >= std::uint64_t{1} << 54) {  // 55 bits: one more for the sticky part
        sticky = sticky || (q & 1) != 0;
        q >>= 1;
        ++e;
    }
    return {q, e, sticky};
}

// The bits of the double nearest to a quotient of at most 54 bits, ties to even: q's last bit is the rounding
// bit, e + 1 the exponent of the double's last bit.
std::uint64_t nearest_bits(const Quotient& quotient) {
    std::uint64_t m = quotient.q >> 1;
    if ((quotient.q & 1) != 0 && (quotient.sticky || (m & 1) != 0)) ++m;
    int lsb = quotient.e + 1;
    if (m == std::uint64_t{1} << 53) {  // rounded up into the next binade
        m >>= 1;
        ++lsb;
    }
    if (m < std::uint64_t{1} << 52) return m;  // subnormal (lsb is -1074) or zero
    if (lsb + 1075 >= 0x7FF) return 0x7FF0000000000000;
    return (static_cast<std::uint64_t>(lsb + 1075) << 52) | (m & ((std::uint64_t{1} << 52) - 1));
}

// The nearest double to an accepted attempt, ties to even, by exact integer arithmetic alone: the same bits on
// every machine, whatever its floating-point unit does. As the fraction num / den of two integers, the value
// D * 10^k (at most 349 digits in D) is divided to 55 bits, and the remainder tells whether anything lies beyond.
double exact_double(const Decimal& d) {
    // With n significant digits, 10^(n + k - 1) <= value < 10^(n + k). At 10^309 or more it is beyond the largest
    // double (less than 1.8 * 10^308) and its midpoint with 2^1024; below 10^-324 it is under half the smallest
    // subnormal, 2^-1075 (about 2.47 * 10^-324).
    const long magnitude = d.significant + d.exponent;
    std::uint64_t bits = 0;
    if (d.significant == 0 || magnitude <= -324) {
        bits = 0;
    } else if (magnitude > 309) {
        bits = 0x7FF0000000000000;
    } else {
        Natural num(0);
        Natural den(1);
        long exponent;
        put_significand(d, &num, &exponent);
        if (exponent >= 0) num.multiply_by_power_of_ten(static_cast<int>(exponent));
        if (exponent < 0) den.multiply_by_power_of_ten(static_cast<int>(-exponent));
        bits = nearest_bits(divide(&num, &den));
    }
    if (d.negative) bits |= std::uint64_t{1} << 63;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace

bool one_operation_double(const char* text, const char* end, double* value) {
    return one_operation(read_decimal(text, end), value);
}

NumberScan scan_number(const char* text, std::size_t length) {
    std::size_t i = 0;
    if (length == 0) return {0, false, true};
    if (text[0] == '+' || text[0] == '-') ++i;
    const std::size_t limit = i + scan_number_max;

    // Each step looks at text[i] only after checking the cap and the end of the text, in that order: at the cap
    // the attempt is over whatever follows; at the end of the text it may not be.
    bool digits = false;
    bool point = false;
    for (;;) {
        if (i == limit) return {i, digits, false};
        if (i == length) return {i, digits, true};
        const char c = text[i];
        if (is_digit(c)) {
            digits = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
        ++i;
    }
    if (!digits || (text[i] != 'e' && text[i] != 'E')) return {i, digits, false};
    ++i;
    if (i == limit) return {i, true, false};
    if (i == length) return {i, true, true};
    if (text[i] == '+' || text[i] == '-') ++i;
    for (;;) {
        if (i == limit) return {i, true, false};
        if (i == length) return {i, true, true};
        if (!is_digit(text[i])) return {i, true, false};
        ++i;
    }
}

double number_double(const char* text, std::size_t length) {
    const Decimal d = read_decimal(text, text + length);
    double value;
    if (one_operation(d, &value)) return value;
    return exact_double(d);
}

// round_to_float rounds the double once, to float, even where the cast alone leaves it wider (the x87).
float number_value(const char* text, std::size_t length) {
    return round_to_float(static_cast<float>(number_double(text, length)));
}
