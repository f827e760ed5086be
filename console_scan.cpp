#include "console_scan.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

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

float number_value(const char* text, std::size_t length) {
    // from_chars takes no '+', and stops by itself before an exponent marker without digits.
    const char* first = text;
    if (*first == '+') ++first;
    double value = 0.0;
    const auto result = std::from_chars(first, text + length, value);
    if (result.ec == std::errc::result_out_of_range) {
        // Beyond the range of double, from_chars leaves value alone; strtod gives the signed infinity or zero
        // that round-to-nearest makes of it. The attempt is at most 350 characters.
        char copy[1 + scan_number_max + 1];
        std::memcpy(copy, text, length);
        copy[length] = '\0';
        value = std::strtod(copy, nullptr);
    }
    return static_cast<float>(value);
}
