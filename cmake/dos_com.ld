/* A tiny-model MS-DOS .COM: code, data, buffers and stack in one 64 KiB segment. DOS loads the file at offset
   100h, after the program segment prefix, with CS = DS = ES = SS and SP at the top of the segment. Nothing here
   is relocated at load time: the image is the file. */
OUTPUT_FORMAT(binary)
SECTIONS {
    . = 0x100;
    .text : { *(.text.start) *(.text*) }
    .rodata : { *(.rodata*) }
    .data : { *(.data*) }
    /* Zeroed by the start code: DOS does not clear the memory past the file. */
    .bss : { __bss_start = .; *(.bss*) *(COMMON) __bss_end = .; }
    /DISCARD/ : { *(.eh_frame*) *(.comment) *(.note*) }
}
/* The stack grows down from the top of the segment, or of the memory DOS gave the program; the start code
   checks for this much of it above the data. The program then needs the memory from its program segment prefix
   to the end of that stack: its refusal says how much, in KB of 1024 bytes rounded up, as two digits. */
__stack_size = 0x2000;
__needed_kb = (__bss_end + __stack_size + 1023) / 1024;
__needed_kb_tens = 0x30 + __needed_kb / 10;
__needed_kb_units = 0x30 + __needed_kb % 10;
ASSERT(__bss_end + __stack_size <= 0xFFFE, "the program, its buffers and its stack do not fit in one 64 KiB segment")
ASSERT(__needed_kb >= 10 && __needed_kb <= 99, "the memory needed is not two digits of KB")
