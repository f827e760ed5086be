// The console's "%.3f" output conversion.
//
// format_fixed3 writes a double in fixed notation with exactly three decimals: an optional '-', the integer
// digits (a single 0 below 1), a point and three digits, never an exponent and with no width limit.
//
// Rounding: the exact binary value is rounded to a multiple of 0.001, and halfway cases are rounded away from
// zero: 0.0625 -> "0.063" and 9068.0625 -> "9068.063" are exact ties, rounded up. Only the stored value counts:
// 1.0005 is no double, and the nearest one, 1.000499999999999989..., prints as "1.000". The C library's printf
// rounds halves to even (0.0625 -> "0.062"); this conversion deliberately does not.
//
// Large values: a value of 10^16 or more shows only its first 16 significant digits, rounded the same way (halves
// away from zero), and its remaining integer digits as zeros, so 2^100 prints as
// "1267650600228229000000000000000.000".
//
// A negative sign bit prints as '-' (also for -0.0 and for negative values that round to zero); infinities and
// NaNs print as "inf" and "nan", behind the sign.
//
// The text is not NUL-terminated. It never exceeds format_fixed3_max characters.
#ifndef KORVANE2_CONSOLE_FORMAT_H
#define KORVANE2_CONSOLE_FORMAT_H

#include <cstddef>

// A sign, the 309 integer digits of the largest double, the point and three decimals.
inline constexpr std::size_t format_fixed3_max = 1 + 309 + 1 + 3;

// Writes value into out[0, format_fixed3_max) and returns the number of characters written.
std::size_t format_fixed3(double value, char* out);

#endif
