// The console's platform side on MS-DOS: the standard handles through DOS's handle functions, the screen through
// the video BIOS, and a Ctrl-Z at the start of a line ending the input, as DOS text has it (its CR LF line ends
// are the core's). No escape sequences: DOS without ANSI.SYS would show them as they are.
#include "console_platform.h"
#include "dos/dos.h"

namespace {

// DOS's own colour, light grey on black, which every clear leaves: at the end too, the screen is as DOS has it.
constexpr std::uint8_t light_grey_on_black = 0x07;
constexpr char ctrl_z = 0x1A;

// Asked once, at the first clear.
int output_is_console = -1;

// The input has ended at a Ctrl-Z; read past it were `hidden` bytes, the Ctrl-Z among them, which the core
// never saw.
bool ended_at_ctrl_z = false;
bool at_line_start = true;
std::size_t hidden = 0;

[[noreturn]] void fail(const char* what, std::uint16_t error) {
    switch (error) {
        case 0:  // DOS's way to say so: fewer bytes written
            console_fail(what, "the disk is full");
        case 5:
            console_fail(what, "access denied");
        case 6:
            console_fail(what, "invalid handle");
        default:
            char reason[16];
            *dos::put_number(error, dos::put_text("DOS error ", reason)) = '\0';
            console_fail(what, reason);
    }
}

}  // namespace

namespace platform {

void write_output(const char* bytes, std::size_t length) {
    // The core hands its text over in pieces of at most 1 KiB (those of its CR LF line ends), far below the
    // 64 KiB that one DOS write can take.
    std::uint16_t error = 0;
    const auto size = static_cast<std::uint16_t>(length);
    const long n = dos::write(dos::standard_output, bytes, size, &error);
    if (n != size) fail("cannot write the standard output", n < 0 ? error : 0);
}

std::size_t read_input(char* buffer, std::size_t room) {
    if (ended_at_ctrl_z) return 0;
    std::uint16_t error = 0;
    const long n =
        dos::read(dos::standard_input, buffer, room > 0xFFFF ? 0xFFFF : static_cast<std::uint16_t>(room), &error);
    if (n < 0) fail("cannot read the standard input", error);
    const auto got = static_cast<std::size_t>(n);
    for (std::size_t i = 0; i < got; ++i) {
        if (buffer[i] == ctrl_z && at_line_start) {
            ended_at_ctrl_z = true;
            hidden = got - i;
            return i;
        }
        at_line_start = buffer[i] == '\n';
    }
    return got;
}

void clear_screen(bool) {
    if (output_is_console < 0) {
        const std::uint16_t info = dos::device_information(dos::standard_output);
        output_is_console = (info & dos::is_device) != 0 && (info & dos::console_output) != 0;
    }
    if (output_is_console == 0) return;
    console_flush();  // the clear comes after everything printed before it
    // The text mode in force: its columns, and its last row (0 on the oldest BIOSes, which know only 25 rows).
    const std::uint16_t columns = dos::bios_word(0x4A);
    std::uint8_t last_row = dos::bios_byte(0x84);
    if (last_row == 0) last_row = 24;
    const std::uint8_t page = dos::bios_byte(0x62);
    dos::Registers blank;  // scroll the whole window up by 0 lines: blank it
    blank.ax = 0x0600;
    blank.bx = static_cast<std::uint16_t>(light_grey_on_black << 8);
    blank.cx = 0x0000;
    blank.dx = static_cast<std::uint16_t>((last_row << 8) | ((columns - 1) & 0xFF));
    dos::int10(blank);
    dos::Registers home;  // the cursor to row 0, column 0 of the page shown
    home.ax = 0x0200;
    home.bx = static_cast<std::uint16_t>(page << 8);
    home.dx = 0x0000;
    dos::int10(home);
}

void show_output() {}  // the screen shows what DOS is given as it comes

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
