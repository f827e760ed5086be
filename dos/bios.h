// The PC BIOS's services as a tiny-model program calls them, beside DOS's (dos.h): the video BIOS (int 10h) on
// the page shown, the keyboard BIOS (int 16h) and its ring of typed keys, the timer's count of ticks, and the
// BIOS data area at segment 40h where the BIOS keeps the text mode's size, the cursors and the keyboard's ring.
// The program's console (console_dos.cpp, dos/line_editor.cpp) and the DOS tests' harness (tests/dos) use them
// alike.
#ifndef KORVANE2_DOS_BIOS_H
#define KORVANE2_DOS_BIOS_H

#include <cstdint>

#include "dos.h"

namespace bios {

// Calls int 10h, the video BIOS; the registers come back as the BIOS leaves them.
inline void int10(dos::Registers& r) {
    __asm__ __volatile__("int $0x10" : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx) : : "memory", "si", "di");
}
inline void video(std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0, std::uint16_t dx = 0) {
    dos::Registers r;
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    int10(r);
}

// The BIOS data area, segment 40h: where each thing is kept, and a byte, a word or a double word of it.
namespace data {
inline constexpr std::uint16_t keyboard_head = 0x1A, keyboard_tail = 0x1C;  // offsets of the ring's next and free
inline constexpr std::uint16_t columns = 0x4A;                              // of the text mode
inline constexpr std::uint16_t page_start = 0x4E;                           // the page shown, in video memory
inline constexpr std::uint16_t cursors = 0x50;                              // column, row: a word a page, of 8
inline constexpr std::uint16_t page = 0x62;                                 // the page shown
inline constexpr std::uint16_t ticks = 0x6C;                                // since midnight, 18.2 a second
inline constexpr std::uint16_t keyboard_start = 0x80, keyboard_end = 0x82;  // the ring's bounds
inline constexpr std::uint16_t last_row = 0x84;                             // of the text mode

inline std::uint16_t word(std::uint16_t offset) {
    std::uint16_t value;
    __asm__ __volatile__("movw $0x40, %%ax\n\tmovw %%ax, %%fs\n\tmovw %%fs:(%%bx), %0"
                         : "=c"(value)
                         : "b"(offset)
                         : "ax");
    return value;
}
inline std::uint8_t byte(std::uint16_t offset) { return static_cast<std::uint8_t>(word(offset)); }
inline std::uint32_t dword(std::uint16_t offset) {
    std::uint32_t value;  // one instruction: the timer's interrupt cannot come between its halves
    __asm__ __volatile__("movw $0x40, %%ax\n\tmovw %%ax, %%fs\n\tmovl %%fs:(%%bx), %0"
                         : "=c"(value)
                         : "b"(offset)
                         : "ax");
    return value;
}
inline void set_word(std::uint16_t offset, std::uint16_t value) {
    __asm__ __volatile__("movw $0x40, %%ax\n\tmovw %%ax, %%fs\n\tmovw %%cx, %%fs:(%%bx)"
                         :
                         : "b"(offset), "c"(value)
                         : "ax", "memory");
}
}  // namespace data

// The BIOS's count of timer ticks since midnight, 18.2 a second.
inline std::uint32_t ticks() { return data::dword(data::ticks); }

// The text mode in force: its columns, and its last row (0 on the oldest BIOSes, which know only 25 rows).
inline std::uint16_t columns() { return data::word(data::columns); }
inline std::uint8_t last_row() {
    const std::uint8_t row = data::byte(data::last_row);
    return row == 0 ? 24 : row;
}

// The page shown, where it starts in video memory, and where its cursor is: the column in the low byte, the row
// in the high one.
inline std::uint8_t page() { return data::byte(data::page); }
inline std::uint16_t page_start() { return data::word(data::page_start); }
inline std::uint16_t cursor_offset() { return static_cast<std::uint16_t>(data::cursors + 2 * page()); }
inline std::uint16_t cursor() { return data::word(cursor_offset()); }
inline std::uint8_t cursor_column() { return static_cast<std::uint8_t>(cursor()); }

inline void move_cursor(std::uint16_t column_and_row) {
    video(0x0200, static_cast<std::uint16_t>(page() << 8), 0, column_and_row);
}

// Writes a character at the cursor as a terminal would (CR, LF, BEL and Backspace obeyed), in the cell's own
// colour, and moves the cursor on.
inline void teletype(char c) {
    video(static_cast<std::uint16_t>(0x0E00 | static_cast<std::uint8_t>(c)), static_cast<std::uint16_t>(page() << 8));
}

// A blank at the cursor, in that colour or in the cell's own; the cursor stays.
inline void put_blank(std::uint8_t colour) { video(0x0920, static_cast<std::uint16_t>((page() << 8) | colour), 1); }
inline void put_blank_keeping_colour() { video(0x0A20, static_cast<std::uint16_t>(page() << 8), 1); }

// The colour of the cell at the cursor.
inline std::uint8_t colour_at_cursor() {
    dos::Registers r;  // the character and attribute at the cursor
    r.ax = 0x0800;
    r.bx = static_cast<std::uint16_t>(page() << 8);
    int10(r);
    return static_cast<std::uint8_t>(r.ax >> 8);
}

// Blanks the whole text mode in that colour (a scroll of the whole window up by 0 lines).
inline void blank_screen(std::uint8_t colour) {
    video(0x0600, static_cast<std::uint16_t>(colour << 8), 0x0000,
          static_cast<std::uint16_t>((last_row() << 8) | ((columns() - 1) & 0xFF)));
}

// The keyboard BIOS's ring of typed keys: words (the character, then the scan code) in segment 40h from the
// offset at 80h to the one at 82h (1Eh to 3Eh on the oldest BIOSes, which keep neither), read at the head up to
// the tail.
inline bool keys_waiting() { return data::word(data::keyboard_head) != data::word(data::keyboard_tail); }

// Whether a key that interrupts the program waits in the ring: a Ctrl-C (character 03h, whatever its scan code),
// or a Ctrl-Break, which the BIOS puts there as the word 0000h.
inline bool interruption_waiting() {
    std::uint16_t at = data::word(data::keyboard_head);
    const std::uint16_t tail = data::word(data::keyboard_tail);
    if (at == tail) return false;
    std::uint16_t start = data::word(data::keyboard_start), end = data::word(data::keyboard_end);
    if (start == 0 || end <= start) {
        start = 0x1E;
        end = 0x3E;
    }
    for (int left = (end - start) / 2; at != tail && left > 0; --left) {
        const std::uint16_t key = data::word(at);
        if ((key & 0xFF) == 0x03 || key == 0x0000) return true;
        at = static_cast<std::uint16_t>(at + 2 >= end ? start : at + 2);
    }
    return false;
}

// Drops every key waiting in the ring.
inline void drop_keys() { data::set_word(data::keyboard_head, data::word(data::keyboard_tail)); }

// Puts a key into the ring, as if typed: its scan code in the high byte, its character in the low one (0 for an
// extended key: an arrow, a function key). Returns false when the ring is full.
inline bool type_key(std::uint16_t scan_code_and_character) {
    std::uint16_t ax = 0x0500, cx = scan_code_and_character;
    __asm__ __volatile__("int $0x16" : "+a"(ax), "+c"(cx) : : "memory");
    return (ax & 0xFF) == 0;
}

}  // namespace bios

#endif
