// The input conversion on the x87, at the level of the double before the rounding to a float can hide an error:
// for each line of the standard input, a number text, the bits of its double and of its float, in hexadecimal.
//
// With the argument "control-word": for each of a few x87 control words, the control word that the conversion's
// one-operation path leaves when it found that one, as "found left", in hexadecimal, a line each.
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "console_scan.h"
#include "x87_control_word.h"

namespace {

int print_control_words_left() {
    for (const unsigned short found : x87_control_words) {
        for (const char* text : one_operation_texts) {
            std::printf("%04x %04x\n", found, control_word_left(found, text).left);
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
