// The start and the end of the DOS process. DOS enters a .COM at offset 100h with every segment register on the
// program's one segment and the stack at its top. The code below first puts the stack at the top of the memory
// the program got, when that is less than 64 KiB (the program segment prefix's word at 2 is the segment just past
// it), so that no call of DOS's touches memory beyond it. It checks that DOS is 2.0 or later, whose handle
// functions the program calls: DOS 1 answers the question of its version with 0 (a version below 2 is DOS 1
// too), and is told so through its own console output (function 09h), the program ending through int 20h, which
// DOS 1 has (CS is the program segment prefix's, as in every .COM). It checks that the processor is a 386 (in
// 8086 instructions, which every PC runs), and that the memory holds the program's data and 8 KiB of stack
// (__stack_size), or says how much memory it needs (cmake/dos_com.ld works it out); then it clears the
// uninitialised data, which DOS leaves as it finds it, and runs main. No math coprocessor is needed: the
// program's floating-point arithmetic is done in integer instructions (soft_float.h).
// exit ends the process through DOS with the status.
#include <cstdlib>

#include "dos.h"

extern "C" [[noreturn]] void dos_start_program() {
    // main, which never returns: it ends through exit. A freestanding program's main is an ordinary function,
    // so its symbol is the C++ name of `int main()`; and a call from C++ would be refused (main may not be
    // called), so the call is written out.
    __asm__ __volatile__("calll _Z4mainv");
    dos::terminate(0);
}

void exit(int status) noexcept { dos::terminate(status); }

// The first bytes of the program. A 386 is told from an 8086 or 80186, which always set bits 12 to 15 of the
// flags, and from a 286, which in real mode always clears them.
__asm__(R"(
    .section .text.start, "ax", @progbits
    .globl start
start:
    xorw %bp, %bp
    movw 0x0002, %ax
    movw %cs, %bx
    subw %bx, %ax
    cmpw $0x1000, %ax
    jae .Lstack_placed
    movb $4, %cl
    shlw %cl, %ax
    movw %ax, %sp
    movw %ax, %bp
.Lstack_placed:
    movw $0x3000, %ax
    int $0x21
    cmpb $2, %al
    jb .Ldos_1
    pushfw
    popw %ax
    movw %ax, %cx
    andw $0x0FFF, %ax
    pushw %ax
    popfw
    pushfw
    popw %ax
    andw $0xF000, %ax
    cmpw $0xF000, %ax
    je .Lnot_a_386
    orw $0xF000, %cx
    pushw %cx
    popfw
    pushfw
    popw %ax
    testw $0xF000, %ax
    jz .Lnot_a_386
    movw %bp, %ax
    testw %ax, %ax
    jz .Lroom
    subw $__bss_end, %ax
    jb .Lno_room
    cmpw $__stack_size, %ax
    jb .Lno_room
.Lroom:
    cld
    movw $__bss_start, %di
    movw $__bss_end, %cx
    subw %di, %cx
    xorb %al, %al
    rep stosb
    movzwl %sp, %esp
    calll dos_start_program
.Lnot_a_386:
    movw $.Lnot_a_386_text_end - .Lnot_a_386_text, %cx
    movw $.Lnot_a_386_text, %dx
    jmp .Lsay_and_end
.Lno_room:
    movw $.Lno_room_text_end - .Lno_room_text, %cx
    movw $.Lno_room_text, %dx
.Lsay_and_end:
    movw $0x4000, %ax
    movw $2, %bx
    int $0x21
    movw $0x4C01, %ax
    int $0x21
.Ldos_1:
    movb $0x09, %ah
    movw $.Ldos_1_text, %dx
    int $0x21
    int $0x20
.Ldos_1_text:
    .ascii "korvane2: this program needs DOS 2.0 or later\r\n$"
.Lnot_a_386_text:
    .ascii "korvane2: this program needs a 386 or later\r\n"
.Lnot_a_386_text_end:
.Lno_room_text:
    .ascii "korvane2: not enough memory: this program needs "
    .byte __needed_kb_tens, __needed_kb_units
    .ascii " KB\r\n"
.Lno_room_text_end:
    .text
)");
