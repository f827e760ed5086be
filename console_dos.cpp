// The console's platform side on MS-DOS: the standard handles through DOS's handle functions, the screen through
// the video BIOS, and a Ctrl-Z at the start of a line ending the input, as DOS text has it (its CR LF line ends
// are the core's). The program never writes an escape sequence: DOS without ANSI.SYS would show them as they are.
//
// Ctrl-C: DOS's own handling stays in force (on a PC's DOS a Ctrl-C read at the prompt calls int 23h, which ends
// the program), but DOSBox never calls int 23h: it hands the program 03h as a typed byte, and a read of the
// console returns only at Enter. So a line typed at the console is edited here, a key at a time, and a 03h there
// is reported to the core as an interruption, as a Ctrl-C waiting in the BIOS's keyboard buffer during the pause
// before the end is; the core ends the program on a blank screen, with status 3. The keys typed ahead are dropped
// first. A 03h in a file is a character like any other.
//
// Colours: with ANSI.SYS (built into DOSBox), text written through DOS comes out in ANSI's colour, which the user
// may have set. The first clear asks for it, by writing a blank through DOS over a cell of 07h and reading the
// cell back. When that colour is not 07h, the program writes its text through the video BIOS, in the 07h its
// clears leave, and ANSI's colour stays the user's; the last clear blanks the screen in that colour.
#include "console_platform.h"
#include "dos/dos.h"

namespace {

// DOS's own colour, light grey on black, which every clear but the last leaves.
constexpr std::uint8_t light_grey_on_black = 0x07;
constexpr char ctrl_c = 0x03, ctrl_z = 0x1A, escape = 0x1B, backspace = 0x08, del = 0x7F, tab = 0x09;

// Asked once, at the first clear: whether the standard output is the screen, and the colour that DOS writes text
// in there (ANSI's, or 07h without ANSI), which the last clear leaves.
int output_is_console = -1;
std::uint8_t users_colour = light_grey_on_black;
bool write_through_bios = false;

// The pause before the end, by the BIOS's count of ticks: a second is 18 of them.
platform::PauseClock pause_clock;
constexpr unsigned long long ticks_in(unsigned milliseconds) { return milliseconds * 182ULL / 10000; }

// Asked once, at the first read: whether the standard input is the keyboard.
int input_is_console = -1;

// The input has ended at a Ctrl-Z; read past it were `hidden` bytes, the Ctrl-Z among them, which the core
// never saw.
bool ended_at_ctrl_z = false;
bool at_line_start = true;
std::size_t hidden = 0;

// DOS's error codes in words.
const char* reason_for(std::uint16_t error) {
    switch (error) {
        case 0:  // DOS's way to say so: fewer bytes written
            return "the disk is full";
        case 5:
            return "access denied";
        case 6:
            return "invalid handle";
        default:
            static char reason[16];
            *dos::put_number(error, dos::put_text("DOS error ", reason)) = '\0';
            return reason;
    }
}

// The video BIOS (int 10h) on the page shown.
std::uint8_t page() { return dos::bios_byte(0x62); }
std::uint16_t cursor() { return dos::bios_word(static_cast<std::uint16_t>(0x50 + 2 * page())); }  // column, row
std::uint8_t cursor_column() { return static_cast<std::uint8_t>(cursor()); }

void bios(std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0, std::uint16_t dx = 0) {
    dos::Registers r;
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    dos::int10(r);
}
void move_cursor(std::uint16_t column_and_row) {
    bios(0x0200, static_cast<std::uint16_t>(page() << 8), 0, static_cast<std::uint16_t>(column_and_row));
}
void teletype(char c) { bios(static_cast<std::uint16_t>(0x0E00 | static_cast<std::uint8_t>(c)), page() << 8); }

// ANSI's colour: a blank written through DOS over a cell of 07h at the top-left corner takes it; without ANSI,
// or with ANSI in 07h, the cell stays 07h.
std::uint8_t colour_of_text_through_dos() {
    move_cursor(0);
    bios(0x0920, static_cast<std::uint16_t>((page() << 8) | light_grey_on_black), 1);
    std::uint16_t ignored;
    dos::write(dos::standard_output, " ", 1, &ignored);
    move_cursor(0);
    dos::Registers r;  // the character and attribute at the cursor
    r.ax = 0x0800;
    r.bx = static_cast<std::uint16_t>(page() << 8);
    dos::int10(r);
    return static_cast<std::uint8_t>(r.ax >> 8);
}

// The BIOS's keyboard buffer: a ring of words (character, scan code) in segment 40h from the offset at 80h to the
// one at 82h (1Eh to 3Eh on the oldest BIOSes, which keep neither), read at the head (1Ah) up to the tail (1Ch).
bool ctrl_c_waiting() {
    std::uint16_t at = dos::bios_word(0x1A);
    const std::uint16_t tail = dos::bios_word(0x1C);
    if (at == tail) return false;
    std::uint16_t start = dos::bios_word(0x80), end = dos::bios_word(0x82);
    if (start == 0 || end <= start) {
        start = 0x1E;
        end = 0x3E;
    }
    for (int left = (end - start) / 2; at != tail && left > 0; --left) {
        if ((dos::bios_word(at) & 0xFF) == ctrl_c) return true;
        at = static_cast<std::uint16_t>(at + 2 >= end ? start : at + 2);
    }
    return false;
}

// Ctrl-C: the keys typed ahead are dropped, so that DOS's prompt gets none of them.
void drop_typed_ahead() { dos::set_bios_word(0x1A, dos::bios_word(0x1C)); }

// A line typed at the console, edited as DOS edits one: each key echoed, Backspace taking back the last, Esc
// the whole line, Enter ending it (with CR LF, as DOS's read of the console gives it), a key beyond DOS's 127
// characters a beep; a control key shows as ^ and its letter, a Tab as blanks up to the next column of 8. The
// echo goes through the video BIOS: it shows on the screen, in the colour of its cells, wherever the output goes.
char typed_line[127 + 2];
std::uint8_t echo_widths[127];
std::size_t typed = 0, given = 0;

std::uint8_t echo(char key) {
    if (key == tab) {
        const auto width = static_cast<std::uint8_t>(8 - cursor_column() % 8);
        for (int i = 0; i < width; ++i) teletype(' ');
        return width;
    }
    if (static_cast<std::uint8_t>(key) < 0x20) {
        teletype('^');
        teletype(static_cast<char>(key + '@'));
        return 2;
    }
    teletype(key);
    return 1;
}

void take_back_last_key() {
    if (typed == 0) return;
    const std::uint16_t columns = dos::bios_word(0x4A);
    for (int i = echo_widths[--typed]; i > 0; --i) {
        const std::uint16_t at = cursor();
        auto column = static_cast<std::uint8_t>(at), row = static_cast<std::uint8_t>(at >> 8);
        if (column > 0) {
            --column;
        } else if (row > 0) {
            --row;
            column = static_cast<std::uint8_t>(columns - 1);
        }
        move_cursor(static_cast<std::uint16_t>((row << 8) | column));
        bios(0x0A20, static_cast<std::uint16_t>(page() << 8), 1);  // a blank, the cell's colour kept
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
            drop_typed_ahead();
            return false;
        } else if (key == '\r') {
            teletype('\r');
            teletype('\n');
            typed_line[typed++] = '\r';
            typed_line[typed++] = '\n';
            return true;
        } else if (key == backspace || key == del) {
            take_back_last_key();
        } else if (key == escape) {
            while (typed > 0) take_back_last_key();
        } else if (typed == sizeof echo_widths) {
            teletype('\a');
        } else {
            echo_widths[typed] = echo(key);
            typed_line[typed++] = key;
        }
    }
}

platform::Read read_console(char* buffer, std::size_t room) {
    if (given == typed) {
        if (!edit_line()) return {.interrupted = true};
        given = 0;
    }
    std::size_t n = 0;
    while (n < room && given < typed) buffer[n++] = typed_line[given++];
    return {.length = n};
}

// Text for the screen through the video BIOS: CR, LF, BEL and Backspace as DOS's console treats them, a Tab as
// blanks up to the next column of 8.
void write_through_the_bios(const char* bytes, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
        if (bytes[i] != tab) {
            teletype(bytes[i]);
            continue;
        }
        do {
            teletype(' ');
        } while (cursor_column() % 8 != 0);
    }
}

}  // namespace

namespace platform {

const char* write_output(const char* bytes, std::size_t length) {
    // The core hands its text over in pieces of at most 1 KiB (those of its CR LF line ends), far below the
    // 64 KiB that one DOS write can take.
    if (write_through_bios) {
        write_through_the_bios(bytes, length);
        return nullptr;
    }
    std::uint16_t error = 0;
    const auto size = static_cast<std::uint16_t>(length);
    const long n = dos::write(dos::standard_output, bytes, size, &error);
    return n == size ? nullptr : reason_for(n < 0 ? error : 0);
}

Read read_input(char* buffer, std::size_t room) {
    if (ended_at_ctrl_z) return {};
    if (input_is_console < 0) {
        const std::uint16_t info = dos::device_information(dos::standard_input);
        input_is_console = (info & dos::is_device) != 0 && (info & dos::console_input) != 0;
    }
    Read read;
    if (input_is_console != 0) {
        read = read_console(buffer, room);
    } else {
        std::uint16_t error = 0;
        const long n =
            dos::read(dos::standard_input, buffer, room > 0xFFFF ? 0xFFFF : static_cast<std::uint16_t>(room), &error);
        if (n < 0) return {.failure = reason_for(error)};
        read.length = static_cast<std::size_t>(n);
    }
    for (std::size_t i = 0; i < read.length; ++i) {
        if (buffer[i] == ctrl_z && at_line_start) {
            ended_at_ctrl_z = true;
            hidden = read.length - i;
            return {.length = i};
        }
        at_line_start = buffer[i] == '\n';
    }
    return read;
}

void clear_screen(bool last) {
    if (output_is_console < 0) {
        const std::uint16_t info = dos::device_information(dos::standard_output);
        output_is_console = (info & dos::is_device) != 0 && (info & dos::console_output) != 0;
        if (output_is_console != 0) {
            core::flush();
            users_colour = colour_of_text_through_dos();
            write_through_bios = users_colour != light_grey_on_black;
        }
    }
    if (output_is_console == 0) return;
    core::flush();  // the clear comes after everything printed before it
    // The text mode in force: its columns, and its last row (0 on the oldest BIOSes, which know only 25 rows).
    const std::uint16_t columns = dos::bios_word(0x4A);
    std::uint8_t last_row = dos::bios_byte(0x84);
    if (last_row == 0) last_row = 24;
    // Scroll the whole window up by 0 lines: blank it.
    bios(0x0600, static_cast<std::uint16_t>((last ? users_colour : light_grey_on_black) << 8), 0x0000,
         static_cast<std::uint16_t>((last_row << 8) | ((columns - 1) & 0xFF)));
    move_cursor(0);
    if (last) write_through_bios = false;  // nothing more is written but a failure's message, through DOS
}

void show_output() {}  // the screen shows what DOS is given as it comes

// The pause before the end, by the BIOS clock: 18.2 ticks a second. Its longest bounds it whatever the output, as
// a million calls would take 20 seconds in DOSBox as installed; a Ctrl-C waiting in the keyboard buffer
// interrupts it.
Pause pause_over() {
    if (ctrl_c_waiting()) {
        drop_typed_ahead();
        return Pause::interrupted;
    }
    return pause_clock.lasted(dos::ticks()) >= ticks_in(pause_longest_ms) ? Pause::over : Pause::going_on;
}

Pause wait_out_pause() {
    if (output_is_console != 1) return Pause::over;
    while (pause_clock.lasted(dos::ticks()) < ticks_in(pause_shortest_ms)) {
        if (pause_over() == Pause::interrupted) return Pause::interrupted;
    }
    return Pause::over;
}

void finish(std::size_t unread) {
    // A file is given back to the next reader right after the last byte taken, at the Ctrl-Z that ended it if one
    // did; the console cannot be.
    const std::size_t back = unread + hidden;
    if (back == 0 || (dos::device_information(dos::standard_input) & dos::is_device) != 0) return;
    dos::seek_from_current(dos::standard_input, -static_cast<std::int32_t>(back));
}

void end_on_failure(const char* line, std::size_t length) {
    std::uint16_t ignored;
    dos::write(dos::standard_error, line, static_cast<std::uint16_t>(length), &ignored);
    dos::terminate(1);
}

}  // namespace platform
