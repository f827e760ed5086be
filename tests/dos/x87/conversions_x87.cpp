// The input conversion on the x87, at the level of the double before the rounding to a float can hide an error:
// for each line of the standard input, a number text, the bits of its double and of its float, in hexadecimal.
//
// With the argument "control-word": for each of a few x87 control words, the control word that the conversion's
// one-operation path leaves when it found that one, as "found left", in hexadecimal, a line each.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "console_scan.h"

namespace {

int print_control_words_left() {
    unsigned short own;
    __asm__ __volatile__("fnstcw %0" : "=m"(own));
    // 64, 53 and 24 bits of precision, each also with another rounding mode.
    for (const unsigned short found : {0x037F, 0x027F, 0x007F, 0x0F7F, 0x0B7F, 0x067F}) {
        for (const char* text : {"112.345", "112345e3"}) {  // a quotient, a product
            double value = 0;
            unsigned short left;
            __asm__ __volatile__("fldcw %0" : : "m"(found));
            one_operation_double(text, text + std::strlen(text), &value);
            __asm__ __volatile__("fnstcw %0" : "=m"(left));
            __asm__ __volatile__("fldcw %0" : : "m"(own));
            std::printf("%04x %04x\n", found, left);
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "control-word") == 0) return print_control_words_left();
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
