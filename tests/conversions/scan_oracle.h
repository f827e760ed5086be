// An independent judge of the "%f" conversion, for the oracle tests and the fuzzer.
//
// What is consumed: the longest prefix, within 349 characters after the sign, that a number could still grow
// from; a regular expression says which prefixes those are, and every shorter prefix of one is one too, so the
// scan is right when its prefix is one and the prefix a character longer is not.
// The value: the double must be the nearest to that prefix, judged exactly in big integers against the midpoints
// beside it (nearest_double_oracle.h) and bit for bit against the C library's strtod, and the float that double
// rounded to the nearest float.
#ifndef KORVANE2_TESTS_SCAN_ORACLE_H
#define KORVANE2_TESTS_SCAN_ORACLE_H

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>

#include "console_scan.h"
#include "nearest_double_oracle.h"

// A sign, digits with at most one point; or, after a digit, an exponent marker with its sign and digits,
// complete or not.
inline bool grows_into_a_number(const std::string& text) {
    static const std::regex prefix(
        "[+-]?[0-9]*\\.?[0-9]*"
        "|[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)[eE][+-]?[0-9]*");
    return std::regex_match(text, prefix);
}

// Empty when the conversion handles text[0, size) as the oracle says, else what went wrong.
inline std::string scan_mismatch(const char* data, std::size_t size) {
    const std::string text(data, size);
    const NumberScan scan = scan_number(data, size);
    const std::size_t sign = size > 0 && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    const std::size_t cap = sign + scan_number_max;
    if (scan.length > size || scan.length > cap) return "took more than it may: " + std::to_string(scan.length);
    const std::string taken = text.substr(0, scan.length);
    const bool longest =
        scan.length == size || scan.length == cap || !grows_into_a_number(text.substr(0, scan.length + 1));
    const bool has_digit = taken.find_first_of("0123456789") != std::string::npos;
    const bool needs_more = scan.length == size && scan.length < cap;
    if (!grows_into_a_number(taken) || !longest || scan.has_digits != has_digit || scan.needs_more != needs_more) {
        return "syntax of \"" + text + "\": took " + std::to_string(scan.length) + ", digits " +
               std::to_string(scan.has_digits) + ", needs more " + std::to_string(scan.needs_more);
    }
    if (!scan.has_digits) return "";
    const double value = number_double(data, scan.length);
    const std::string wrong = nearest_double_mismatch(taken, value);
    char shown[80];
    std::snprintf(shown, sizeof shown, "%a", value);
    if (!wrong.empty()) return "value of \"" + taken + "\": got " + shown + ": " + wrong;
    // The C library's strtod, a second judge where there is one (its reading in the C locale, which the tests
    // never change): the conversion is the console's own, and must give the same bits.
    const double library = std::strtod(taken.c_str(), nullptr);
    if (std::memcmp(&library, &value, sizeof value) != 0) return "value of \"" + taken + "\" differs from strtod's";
    const float want = static_cast<float>(value);
    const float got = number_value(data, scan.length);
    if (std::memcmp(&want, &got, sizeof want) != 0) return "float of \"" + taken + "\" is not its double rounded";
    return "";
}

#endif
