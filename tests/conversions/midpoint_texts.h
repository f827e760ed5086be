// Texts at the hardest places for a conversion to float: the exact midpoint between two neighbouring floats,
// written out in full, and texts a hair either side of it. A conversion that rounds twice, or that stops reading
// digits too soon, gets some of them wrong.
#ifndef KORVANE2_TESTS_MIDPOINT_TEXTS_H
#define KORVANE2_TESTS_MIDPOINT_TEXTS_H

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

// The exact decimal value of a double in scientific notation, without trailing zeros in its mantissa.
inline std::string exact_decimal(double value) {
    char text[1200];
    std::snprintf(text, sizeof text, "%.800e", value);
    std::string s(text);
    const std::size_t e = s.find('e');
    std::size_t end = e;
    while (s[end - 1] == '0') --end;
    if (s[end - 1] == '.') --end;
    return s.substr(0, end) + s.substr(e);
}

// The midpoint between a positive finite float and the next one up: exact in double.
inline double midpoint_above(float low) {
    return (static_cast<double>(low) + static_cast<double>(std::nextafter(low, INFINITY))) / 2;
}

// The midpoint above `low` written out (a tie: to even), the same with a 1 twenty places after its last digit (the
// same nearest double: still the tie), and the doubles either side of the midpoint (away from the tie).
inline std::vector<std::string> midpoint_texts(float low) {
    const double midpoint = midpoint_above(low);
    const std::string text = exact_decimal(midpoint);
    const std::size_t e = text.find('e');
    const std::string mantissa = text.substr(0, e);
    const std::string dotted = mantissa.find('.') == std::string::npos ? mantissa + "." : mantissa;
    return {text, dotted + std::string(20, '0') + "1" + text.substr(e),
            exact_decimal(std::nextafter(midpoint, INFINITY)), exact_decimal(std::nextafter(midpoint, 0.0))};
}

#endif
