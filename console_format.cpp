#include "console_format.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

// The conversion reads a double's bits as a 64-bit integer: sign, 11 exponent bits, 52 fraction bits, from the
// most significant down. That takes IEEE 754 binary64 stored in the byte order of a 64-bit integer (the old ARM
// FPA's doubles, their two words swapped, would fail here).
static_assert(std::numeric_limits<double>::is_iec559 && sizeof(double) == sizeof(std::uint64_t),
              "double must be IEEE 754 binary64");
#ifdef __cpp_lib_bit_cast
static_assert(std::bit_cast<std::uint64_t>(-0x1.23456789abcdep-1) == 0xBFE23456789ABCDE,
              "double must be stored in the byte order of a 64-bit integer");
#else  // a C++ library without it (emscripten 3.1.6's libc++), under a compiler that has the builtin
static_assert(__builtin_bit_cast(std::uint64_t, -0x1.23456789abcdep-1) == 0xBFE23456789ABCDE,
              "double must be stored in the byte order of a 64-bit integer");
#endif

namespace {

// Digits needed for the integer part of any finite double (10^308 < 2^1024 < 10^309).
constexpr int max_integer_digits = 309;

// A finite double is m * 2^e with 0 <= m < 2^53 and -1074 <= e <= 971.
struct Binary {
    std::uint64_t m;
    int e;
};

Binary decompose(std::uint64_t bits) {
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    if (biased == 0) return {fraction, -1074};
    return {fraction | (std::uint64_t{1} << 52), biased - 1075};
}

// Writes the decimal digits of v, most significant first, and returns the end.
char* put_decimal(std::uint64_t v, char* out) {
    char reversed[20];
    int n = 0;
    do {
        reversed[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    while (n > 0) *out++ = reversed[--n];
    return out;
}

// Writes m / 2^k (k >= 1, the form of every double below 2^53): the integer part, the point and the
// three decimals. With n = m * 1000 the result is n / 2^k thousandths, rounded.
// n < 2^53 * 2^10 = 2^63, so n fits in 64 bits, and for k >= 64 the value n / 2^k is below 2^63 / 2^64 = 1/2:
// it rounds to zero thousandths. Otherwise bit k-1 of n is the half: set means the remainder is at least half,
// which rounds up (halfway cases away from zero).
char* put_below_2_53(std::uint64_t m, int k, char* out) {
    const std::uint64_t n = m * 1000;
    std::uint64_t thousandths = 0;
    if (k < 64) thousandths = (n >> k) + ((n >> (k - 1)) & 1);
    out = put_decimal(thousandths / 1000, out);
    const auto decimals = static_cast<unsigned>(thousandths % 1000);
    out[0] = '.';
    out[1] = static_cast<char>('0' + decimals / 100);
    out[2] = static_cast<char>('0' + decimals / 10 % 10);
    out[3] = static_cast<char>('0' + decimals % 10);
    return out + 4;
}

// Writes the digits of the integer m * 2^e (e >= 0, so at least 2^52) into digits, most significant first, and
// returns their count. The integer is held in 32-bit limbs, least significant first, and divided by 10^9 until
// nothing is left; each division gives nine digits.
int integer_digits(std::uint64_t m, int e, char* digits) {
    std::uint32_t limbs[33] = {};  // 53 + 971 = 1024 bits, plus one limb of room for the shift
    const int word = e / 32;
    const int bit = e % 32;
    const std::uint64_t low = m << bit;                         // m * 2^bit is below 2^85:
    const std::uint64_t high = bit == 0 ? 0 : m >> (64 - bit);  // 64 bits, then at most 21
    limbs[word] = static_cast<std::uint32_t>(low);
    limbs[word + 1] = static_cast<std::uint32_t>(low >> 32);
    limbs[word + 2] = static_cast<std::uint32_t>(high);
    int used = word + 3;
    while (used > 0 && limbs[used - 1] == 0) --used;

    char reversed[max_integer_digits + 9];  // whole chunks of nine: at most 35 of them for 309 digits
    int n = 0;
    do {  // at least once: the integer is at least 2^52
        std::uint64_t remainder = 0;
        for (int i = used - 1; i >= 0; --i) {
            const std::uint64_t current = (remainder << 32) | limbs[i];  // remainder < 10^9 < 2^30: no overflow
            limbs[i] = static_cast<std::uint32_t>(current / 1000000000);
            remainder = current % 1000000000;
        }
        while (used > 0 && limbs[used - 1] == 0) --used;
        for (int d = 0; d < 9; ++d) {
            reversed[n++] = static_cast<char>('0' + remainder % 10);
            remainder /= 10;
        }
    } while (used > 0);
    while (n > 1 && reversed[n - 1] == '0') --n;  // the last chunk's leading zeros
    for (int i = 0; i < n; ++i) digits[i] = reversed[n - 1 - i];
    return n;
}

// Keeps the first 16 significant digits of an integer of more digits, rounded half away from zero: the digits
// after the 16th are a tie or more exactly when the 17th is 5 or more. The rest become zeros. A carry out of the
// leading digit makes it a 1 followed by zeros, one digit longer. Returns the new digit count.
int round_to_16_digits(char* digits, int count) {
    const bool up = digits[16] >= '5';
    std::memset(digits + 16, '0', static_cast<std::size_t>(count - 16));
    if (!up) return count;
    int i = 15;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    if (i >= 0) {
        ++digits[i];
        return count;
    }
    digits[0] = '1';
    digits[count] = '0';
    return count + 1;
}

// Writes the integer m * 2^e (e >= 0, so at least 2^52), its first 16 significant digits kept, then ".000".
char* put_2_52_and_above(std::uint64_t m, int e, char* out) {
    char digits[max_integer_digits + 1];  // one more for a carry out of the leading digit
    int count = integer_digits(m, e, digits);
    if (count > 16) count = round_to_16_digits(digits, count);
    std::memcpy(out, digits, static_cast<std::size_t>(count));
    std::memcpy(out + count, ".000", 4);
    return out + count + 4;
}

}  // namespace

std::size_t format_fixed3(double value, char* out) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    char* p = out;
    if (bits >> 63) *p++ = '-';
    const std::uint64_t magnitude = bits & ~(std::uint64_t{1} << 63);
    if (magnitude >= 0x7FF0000000000000) {
        std::memcpy(p, magnitude == 0x7FF0000000000000 ? "inf" : "nan", 3);
        return static_cast<std::size_t>(p + 3 - out);
    }
    const Binary b = decompose(magnitude);
    p = b.e < 0 ? put_below_2_53(b.m, -b.e, p) : put_2_52_and_above(b.m, b.e, p);
    return static_cast<std::size_t>(p - out);
}
