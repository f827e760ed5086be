// The line editor of KORVANE2.COM (see line_editor.h), which the page's (web/line_editor.js) mirrors in the web
// page's terminal. DOS's own read of the console returns only at Enter, and in DOSBox hands the program a Ctrl-C
// as a typed 03h, so the line is read a key at a time (DOS's function 08h) and edited as DOS edits one: each key
// echoed, Backspace taking back the last, Esc the whole line, Enter ending it (with CR LF, as DOS's read of the
// console gives it), a key beyond DOS's 127 characters a beep; a control key shows as ^ and its letter, a Tab as
// blanks up to the next column of 8; an extended key (an arrow, a function key) types nothing. The echo goes
// through the video BIOS: it shows on the screen, in the colour of its cells, wherever the output goes.
#include "line_editor.h"

#include <cstdint>

#include "bios.h"
#include "dos.h"

namespace {

constexpr char ctrl_c = 0x03, escape = 0x1B, backspace = 0x08, del = 0x7F, tab = 0x09;

char typed_line[127 + 2];
std::uint8_t echo_widths[127];
std::size_t typed = 0, given = 0;

std::uint8_t echo(char key) {
    if (key == tab) {
        const auto width = static_cast<std::uint8_t>(8 - bios::cursor_column() % 8);
        for (int i = 0; i < width; ++i) bios::teletype(' ');
        return width;
    }
    if (static_cast<std::uint8_t>(key) < 0x20) {
        bios::teletype('^');
        bios::teletype(static_cast<char>(key + '@'));
        return 2;
    }
    bios::teletype(key);
    return 1;
}

void take_back_last_key() {
    if (typed == 0) return;
    const std::uint16_t columns = bios::columns();
    for (int i = echo_widths[--typed]; i > 0; --i) {
        const std::uint16_t at = bios::cursor();
        auto column = static_cast<std::uint8_t>(at), row = static_cast<std::uint8_t>(at >> 8);
        if (column > 0) {
            --column;
        } else if (row > 0) {
            --row;
            column = static_cast<std::uint8_t>(columns - 1);
        }
        bios::move_cursor(static_cast<std::uint16_t>((row << 8) | column));
        bios::put_blank_keeping_colour();
    }
}

// Returns false when the user typed Ctrl-C.
bool edit_line() {
    typed = 0;
    for (;;) {
        const auto key = static_cast<char>(dos::read_key());
        if (key == 0) {
            dos::read_key();  // an arrow or a function key: its scan code, and nothing typed
        } else if (key == ctrl_c) {
            bios::drop_keys();  // so that DOS's prompt gets none of them
            return false;
        } else if (key == '\r') {
            bios::teletype('\r');
            bios::teletype('\n');
            typed_line[typed++] = '\r';
            typed_line[typed++] = '\n';
            return true;
        } else if (key == backspace || key == del) {
            take_back_last_key();
        } else if (key == escape) {
            while (typed > 0) take_back_last_key();
        } else if (typed == sizeof echo_widths) {
            bios::teletype('\a');
        } else {
            echo_widths[typed] = echo(key);
            typed_line[typed++] = key;
        }
    }
}

}  // namespace

namespace dos {

long read_typed_line(char* buffer, std::size_t room) {
    if (given == typed) {
        if (!edit_line()) return ctrl_c_typed;
        given = 0;
    }
    std::size_t n = 0;
    while (n < room && given < typed) buffer[n++] = typed_line[given++];
    return static_cast<long>(n);
}

}  // namespace dos
