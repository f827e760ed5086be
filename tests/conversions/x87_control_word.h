// The x87's control word around the input conversion's one-operation path, which sets the precision for its one
// operation and must leave the control word exactly as it found it: for the i686 build's tests and the DOS
// build's 32-bit twin under qemu alike.
#ifndef KORVANE2_TESTS_X87_CONTROL_WORD_H
#define KORVANE2_TESTS_X87_CONTROL_WORD_H

#include <cstring>

#include "console_scan.h"

// 64, 53 and 24 bits of precision (Linux's, Windows', and a float's), each also with another rounding mode.
inline constexpr unsigned short x87_control_words[] = {0x037F, 0x027F, 0x007F, 0x0F7F, 0x0B7F, 0x067F};
// A quotient and a product.
inline constexpr const char* one_operation_texts[] = {"112.345", "112345e3"};

struct ControlWordLeft {
    unsigned short left;  // the control word after the path
    bool took;            // whether the path took the text
};

// The one-operation path on the text, with the control word set to `found` before it; the caller's own control
// word is put back after.
inline ControlWordLeft control_word_left(unsigned short found, const char* text) {
    unsigned short own, left;
    double value = 0;
    __asm__ __volatile__("fnstcw %0" : "=m"(own));
    __asm__ __volatile__("fldcw %0" : : "m"(found));
    const bool took = one_operation_double(text, text + std::strlen(text), &value);
    __asm__ __volatile__("fnstcw %0" : "=m"(left));
    __asm__ __volatile__("fldcw %0" : : "m"(own));
    return {left, took};
}

#endif
