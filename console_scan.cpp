#include "console_scan.h"

#include <cfloat>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "console_float.h"

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The powers of ten that a double holds exactly: 5^22 < 2^53 but 5^23 > 2^53.
constexpr double exact_powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                          1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

}  // namespace

// The fast path computes in IEEE 754 binary64 and rounds to nearest, once (double_quotient, double_product).
static_assert(std::numeric_limits<double>::is_iec559 && DBL_MANT_DIG == 53, "double must be IEEE 754 binary64");

// A text whose significant digits make an integer w <= 2^53 and whose decimal exponent k lies in [-22, 22] is
// w * 10^k, and w and 10^|k| are both exact doubles, so a single multiplication or division rounds the exact
// value once, to nearest.
bool one_operation_double(const char* p, const char* end, double* value) {
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    std::uint64_t w = 0;
    int significant = 0;
    int exponent = 0;
    bool point = false;
    for (; p < end && *p != 'e' && *p != 'E'; ++p) {
        if (*p == '.') {
            point = true;
            continue;
        }
        if (significant == 0 && *p == '0') {  // a leading zero adds nothing but its place
            if (point) --exponent;
            continue;
        }
        if (significant == 19) return false;  // 10^19 - 1 < 2^64: w cannot overflow before this
        w = w * 10 + static_cast<std::uint64_t>(*p - '0');
        ++significant;
        if (point) --exponent;
    }
    if (p < end) {  // the exponent, whose digits may be missing; more than six of them are out of range anyway
        ++p;
        bool below = false;
        if (p < end && (*p == '+' || *p == '-')) below = *p++ == '-';
        int digits = 0;
        for (; p < end; ++p) digits = digits < 1000000 ? digits * 10 + (*p - '0') : digits;
        exponent += below ? -digits : digits;
    }
    double magnitude = 0.0;
    if (w != 0) {
        if (w > (std::uint64_t{1} << 53) || exponent < -22 || exponent > 22) return false;
        const double mantissa = static_cast<double>(w);  // exact: w <= 2^53
        magnitude = exponent < 0 ? double_quotient(mantissa, exact_powers_of_ten[-exponent])
                                 : double_product(mantissa, exact_powers_of_ten[exponent]);
    }
    *value = negative ? -magnitude : magnitude;
    return true;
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
    double value;
    if (one_operation_double(text, text + length, &value)) return value;
    // The C library's strtod rounds every text correctly, to the signed infinity or zero beyond the range of
    // double too. It reads in the C locale, whose decimal point is '.', and the program never changes the locale.
    // The attempt is at most 350 characters, and strtod needs them NUL-terminated.
    char copy[1 + scan_number_max + 1];
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return std::strtod(copy, nullptr);
}

// The store in round_to_float rounds the double once, to float, even where the cast alone leaves it wider.
float number_value(const char* text, std::size_t length) {
    return round_to_float(static_cast<float>(number_double(text, length)));
}
