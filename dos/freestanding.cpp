// The C library functions of the DOS build, and the compiler's 64-bit helpers, under their C names (see
// freestanding.h). The compiler is told it is freestanding, so it does not turn these loops back into calls of
// the very functions they define. The C library's headers are left out: C++ declares some of these functions
// as overloads of its own, and the definitions here are the plain C ones.
#include "freestanding.h"

extern "C" {

void* memcpy(void* to, const void* from, std::size_t n) { return freestanding::copy(to, from, n); }
void* memmove(void* to, const void* from, std::size_t n) { return freestanding::move(to, from, n); }
void* memset(void* to, int c, std::size_t n) { return freestanding::fill(to, c, n); }
void* memchr(const void* in, int c, std::size_t n) { return const_cast<void*>(freestanding::find_byte(in, c, n)); }
std::size_t strlen(const char* s) { return freestanding::length(s); }
int strncmp(const char* a, const char* b, std::size_t n) { return freestanding::compare_at_most(a, b, n); }

std::uint64_t __udivdi3(std::uint64_t n, std::uint64_t d) { return freestanding::divide(n, d).quotient; }
std::uint64_t __umoddi3(std::uint64_t n, std::uint64_t d) { return freestanding::divide(n, d).remainder; }
}
