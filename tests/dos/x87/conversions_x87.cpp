// The input conversion on the x87, at the level of the double before the rounding to a float can hide an error:
// for each line of the standard input, a number text, the bits of its double and of its float, in hexadecimal.
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "console_scan.h"

int main() {
    char line[512];
    while (std::fgets(line, sizeof line, stdin) != nullptr) {
        const std::size_t length = std::strcspn(line, "\r\n");
        const double value = number_double(line, length);
        const float rounded = number_value(line, length);
        std::uint64_t double_bits;
        std::uint32_t float_bits;
        std::memcpy(&double_bits, &value, sizeof double_bits);
        std::memcpy(&float_bits, &rounded, sizeof float_bits);
        std::printf("%016" PRIx64 " %08" PRIx32 "\n", double_bits, float_bits);
    }
    return 0;
}
