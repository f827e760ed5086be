// Arithmetic rounded to the program's own types on every floating-point unit, the x87 included.
//
// Most CPUs compute a float operation in float and a double operation in double. The x87 (32-bit x86 code
// without SSE2, 16-bit x86 code) computes both in its 80-bit registers, with a 64-bit significand by default,
// and the compiler may keep such a wider result in a register where the source names a float or a double
// (FLT_EVAL_METHOD 2). Two remedies, one for each type:
//
// - round_to_float stores a float result to memory and reads it back, which rounds it to float, where float
//   arithmetic is wider than float (FLT_EVAL_METHOD other than 0); elsewhere it is the plain value. A quotient of
//   two floats that is first rounded to a format of at least 2 * 24 + 2 significant bits (the x87's 64, or
//   double's 53) and then to float is the correctly rounded quotient: rounding twice only goes wrong for a
//   quotient that the first rounding puts onto a halfway point between two floats, and no such quotient comes
//   that close to one without being it.
// - double_quotient and double_product compute an operation of two doubles with the x87's precision control
//   set to double's 53 bits, so that the result is rounded once, to double; the control word is given back as it
//   was. Rounding to 64 bits first and then to 53 could go wrong (64 < 2 * 53 + 2). Elsewhere they are the
//   plain operation.
//
// The DOS build (KORVANE2_SOFT_FLOAT) has no floating-point unit at all: each operation is a routine of its own
// (dos/soft_float.h), rounded to its type, so both are the plain operation there.
#ifndef KORVANE2_CONSOLE_FLOAT_H
#define KORVANE2_CONSOLE_FLOAT_H

#include <cfloat>

#if (defined(__i386__) || defined(__x86_64__)) && FLT_EVAL_METHOD != 0 && !defined(KORVANE2_SOFT_FLOAT)
#define KORVANE2_X87 1
#else
#define KORVANE2_X87 0
#endif

// Whether each float and double operation is already rounded to its type.
#ifdef KORVANE2_SOFT_FLOAT
#define KORVANE2_ROUNDED_TO_TYPE 1
#else
#define KORVANE2_ROUNDED_TO_TYPE (FLT_EVAL_METHOD == 0)
#endif

// Where double arithmetic is wider than double and no precision control sets it right, there is no remedy here.
static_assert(KORVANE2_X87 || KORVANE2_ROUNDED_TO_TYPE || FLT_EVAL_METHOD == 1,
              "double arithmetic must be done in double precision");

// x rounded to float. Where float arithmetic is done in float it already is, and a store would only cost time;
// elsewhere the store to memory cannot be left out, whatever the compiler keeps in registers.
#if KORVANE2_ROUNDED_TO_TYPE
inline float round_to_float(float x) { return x; }
#else
inline float round_to_float(float x) {
    volatile float stored = x;
    return stored;
}
#endif

#if KORVANE2_X87
namespace x87 {

// The precision control field of the x87's control word (bits 8 and 9), and its setting for a 53-bit significand.
inline constexpr unsigned short precision_mask = 0x0300;
inline constexpr unsigned short precision_53_bits = 0x0200;

// Runs operation(a, b) with 53-bit precision. The operands pass through memory after the control word is set,
// and the result through memory before it is restored, so the compiler cannot move the operation out of the
// stretch between the two.
template <typename Operation>
double at_double_precision(double a, double b, Operation operation) {
    unsigned short saved;
    __asm__ __volatile__("fnstcw %0" : "=m"(saved));
    const unsigned short double_precision = static_cast<unsigned short>((saved & ~precision_mask) | precision_53_bits);
    __asm__ __volatile__("fldcw %2" : "+m"(a), "+m"(b) : "m"(double_precision));
    double result = operation(a, b);
    __asm__ __volatile__("fldcw %1" : "+m"(result) : "m"(saved));
    return result;
}

}  // namespace x87

// a / b and a * b, each rounded once to double.
inline double double_quotient(double a, double b) {
    return x87::at_double_precision(a, b, [](double x, double y) { return x / y; });
}
inline double double_product(double a, double b) {
    return x87::at_double_precision(a, b, [](double x, double y) { return x * y; });
}
#else
inline double double_quotient(double a, double b) { return a / b; }
inline double double_product(double a, double b) { return a * b; }
#endif

#endif
