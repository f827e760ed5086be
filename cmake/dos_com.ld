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
   checks for 8 KiB of it above the data. */
ASSERT(__bss_end <= 0xA000, "the program, its buffers and a stack of 8 KiB take more than the 48 KB that the start code says it needs")
