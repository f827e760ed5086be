// An independent "%.3f" for checking the console's: obviously right rather than fast.
//
// The C library prints the exact decimal expansion of a double when asked for enough digits: a double is
// m * 2^e with m odd, and with e < 0 its fraction has exactly -e decimal digits (at most 1074), the last of them
// a 5. Asked for at least that many, printf has nothing to round. That text is then rounded by
// plain decimal-string arithmetic: up when the first dropped digit is 5 or more (halves away from zero), with
// the carry rippling left. At 10^16 and above the dropped digits are those after the 16th significant one, and
// they become zeros.
#ifndef KORVANE2_TESTS_FIXED3_ORACLE_H
#define KORVANE2_TESTS_FIXED3_ORACLE_H

#include <cmath>
#include <cstdio>
#include <string>

inline std::string fixed3_oracle(double value) {
    if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    int exponent;
    const double fraction = std::frexp(std::fabs(value), &exponent);  // |value| = fraction * 2^exponent
    auto m = static_cast<long long>(std::ldexp(fraction, 53));        // exact: a double has 53 bits
    int e = exponent - 53;
    while (m != 0 && m % 2 == 0) {
        m /= 2;
        ++e;
    }
    const int precision = e < -4 ? -e : 4;  // at least the three kept decimals and the first dropped one
    static thread_local char exact[1 + 309 + 1 + 1074 + 1];
    std::snprintf(exact, sizeof exact, "%.*f", precision, std::fabs(value));
    const std::string digits(exact);  // integer digits, '.', the fraction digits: exact
    const std::size_t point = digits.find('.');
    std::string whole = digits.substr(0, point);
    std::string kept;  // the digits kept, without the point
    char first_dropped;
    std::size_t zeros = 0;  // integer digits that print as zeros
    if (whole.size() >= 17) {
        kept = whole.substr(0, 16);
        first_dropped = whole[16];
        zeros = whole.size() - 16;
    } else {
        kept = whole + digits.substr(point + 1, 3);
        first_dropped = digits[point + 4];
    }
    if (first_dropped >= '5') {
        std::size_t i = kept.size();
        while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
        if (i == 0) {
            kept.insert(kept.begin(), '1');
        } else {
            ++kept[i - 1];
        }
    }
    std::string text = std::signbit(value) ? "-" : "";
    if (zeros > 0) {
        text += kept + std::string(zeros, '0') + ".000";
    } else {
        text += kept.substr(0, kept.size() - 3) + "." + kept.substr(kept.size() - 3);
    }
    return text;
}

#endif
