// The floating-point helpers that the compiler calls in the DOS build, under their names in its run-time library
// (see soft_float.h). The arguments and results are the bits of the floats and doubles, as the soft-float
// calling convention passes them: a float as a 32-bit integer, a double as a 64-bit one.
#include "soft_float.h"

extern "C" {

std::uint32_t __divsf3(std::uint32_t a, std::uint32_t b) { return soft_float::divide(a, b); }
std::uint64_t __divdf3(std::uint64_t a, std::uint64_t b) { return soft_float::divide(a, b); }
std::uint64_t __muldf3(std::uint64_t a, std::uint64_t b) { return soft_float::multiply(a, b); }
std::uint64_t __extendsfdf2(std::uint32_t a) { return soft_float::widen(a); }
std::uint32_t __truncdfsf2(std::uint64_t a) { return soft_float::narrow(a); }
std::uint64_t __floatundidf(std::uint64_t a) { return soft_float::from_unsigned(a); }

// The comparisons answer with the sign of an integer: __gtsf2(a, b) > 0 exactly when a > b, __lesf2(a, b) <= 0
// exactly when a <= b; unordered operands make both false.
int __gtsf2(std::uint32_t a, std::uint32_t b) {
    const int order = soft_float::compare(a, b);
    return order == 2 ? -1 : order;
}
int __lesf2(std::uint32_t a, std::uint32_t b) { return soft_float::compare(a, b); }
}
