// The console's "%f" input conversion: which characters form a number, and its single-precision value.
//
// Syntax: an optional sign (+ or -); a run of decimal digits that may hold one decimal point anywhere ("5.", ".5"
// and "5.5" are numbers); and, only after at least one digit, an optional exponent: e or E, an optional sign and
// decimal digits. An e or E after a digit is always taken, with a sign right behind it, even when no exponent
// digit follows; it then adds nothing to the value. The words inf and nan and hexadecimal forms are not numbers.
//
// The attempt takes at most scan_number_max characters after the optional sign; a longer number ends there.
// Every character taken is consumed, and the first character that cannot continue the attempt is not. An
// attempt without a digit is no number, but its characters are consumed all the same.
//
// Value: the text is converted to the nearest double first, and that double is rounded to the nearest float
// (ties to even). This double rounding is the contract: a direct decimal-to-float conversion differs on texts
// whose nearest double lies exactly halfway between two floats. The decimal point is '.' whatever the locale.
// Every text but those of the fast path below is converted by the console's own exact integer arithmetic, the
// same on every platform, with or without a C library: the nearest double, ties to even, with overflow to the
// signed infinity and underflow to the signed zero as IEEE 754 rounds them.
#ifndef KORVANE2_CONSOLE_SCAN_H
#define KORVANE2_CONSOLE_SCAN_H

#include <cstddef>

inline constexpr std::size_t scan_number_max = 349;

struct NumberScan {
    std::size_t length;  // characters of the attempt, the sign included: what the read consumes
    bool has_digits;     // the attempt holds a digit, so it is a number
    bool needs_more;     // the text ran out while the attempt could go on: scan again with more, if there is more
};

// Scans the number attempt at the start of text[0, length).
NumberScan scan_number(const char* text, std::size_t length);

// The value of an attempt that scan_number accepted with digits: text[0, length) is that attempt. number_double
// is the nearest double, number_value that double rounded to the nearest float.
double number_double(const char* text, std::size_t length);
float number_value(const char* text, std::size_t length);

// number_double's fast path, for an accepted attempt [text, end): stores the nearest double and returns true when
// one IEEE multiplication or division gives it exactly rounded (at most 2^53 as the integer of its significant
// digits, a decimal exponent within [-22, 22]); returns false, storing nothing, for every other text.
bool one_operation_double(const char* text, const char* end, double* value);

#endif
