// The console's platform side on MS-DOS: the standard handles through DOS's handle functions, the screen through
// the video BIOS, and a Ctrl-Z at the start of a line ending the input, as DOS text has it (its CR LF line ends
// are the core's). The program never writes an escape sequence: DOS without ANSI.SYS would show them as they are.
// The NUL device as the input is the end of the input at once, as DOS's NUL gives it (DOSBox's gives NUL bytes
// for ever).
//
// Ctrl-C: DOS's own handling stays in force (on a PC's DOS a Ctrl-C read at the prompt calls int 23h, which ends
// the program), but DOSBox never calls int 23h: it hands the program 03h as a typed byte, and a read of the
// console returns only at Enter. So a line typed at the console is edited a key at a time (dos/line_editor.cpp),
// and a 03h there is reported to the core as an interruption, as a Ctrl-C (or a Ctrl-Break) waiting in the
// BIOS's keyboard buffer is at each read of a redirected input and during the pause before the end; the core
// ends the program on a blank screen, with status 3, after writing out what it printed. The keys typed ahead are
// dropped first. A 03h in a file is a character like any other.
//
// Colours: with ANSI.SYS (built into DOSBox), text written through DOS comes out in ANSI's colour, which the user
// may have set. The first clear asks for it, by writing a blank through DOS over a cell of 07h and reading the
// cell back. When that colour is not 07h, the program writes its text through the video BIOS, in the 07h its
// clears leave, and ANSI's colour stays the user's; the last clear blanks the screen in that colour.
#include "console_platform.h"
#include "dos/bios.h"
#include "dos/dos.h"
#include "dos/line_editor.h"

namespace {

// DOS's own colour, light grey on black, which every clear but the last leaves.
constexpr std::uint8_t light_grey_on_black = 0x07;
constexpr char tab = 0x09;

// Asked once, at the first clear: whether the standard output is the screen, and the colour that DOS writes text
// in there (ANSI's, or 07h without ANSI), which the last clear leaves.
int output_is_console = -1;
std::uint8_t users_colour = light_grey_on_black;
bool write_through_bios = false;

// Asked once, at the first read: the standard input's device information.
bool input_asked = false;
std::uint16_t input_information = 0;

// A redirected input is read in pieces small enough that a Ctrl-C typed meanwhile is seen within a fraction of a
// second, whatever the lines ask the program to write: an answer for each byte at most.
constexpr std::uint16_t redirected_read = 32;

// A Ctrl-C, or a Ctrl-Break, typed and waiting in the keyboard buffer: the keys typed ahead are dropped, so that
// DOS's prompt gets none of them.
bool interruption_typed() {
    if (!bios::interruption_waiting()) return false;
    bios::drop_keys();
    return true;
}

// The input ends at a line that begins with Ctrl-Z; read past it were `hidden` bytes, the Ctrl-Z among them,
// which the core never saw.
platform::CtrlZAtLineStart ctrl_z;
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

// ANSI's colour: a blank written through DOS over a cell of 07h at the top-left corner takes it; without ANSI,
// or with ANSI in 07h, the cell stays 07h.
std::uint8_t colour_of_text_through_dos() {
    bios::move_cursor(0);
    bios::put_blank(light_grey_on_black);
    std::uint16_t ignored;
    dos::write(dos::standard_output, " ", 1, &ignored);
    bios::move_cursor(0);
    return bios::colour_at_cursor();
}

// Text for the screen through the video BIOS: CR, LF, BEL and Backspace as DOS's console treats them, a Tab as
// blanks up to the next column of 8.
void write_through_the_bios(const char* bytes, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
        if (bytes[i] != tab) {
            bios::teletype(bytes[i]);
            continue;
        }
        do {
            bios::teletype(' ');
        } while (bios::cursor_column() % 8 != 0);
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
    if (ctrl_z.ended()) return {};
    if (!input_asked) {
        input_asked = true;
        input_information = dos::device_information(dos::standard_input);
    }
    const bool device = (input_information & dos::is_device) != 0;
    Read read;
    if (device && (input_information & dos::console_input) != 0) {
        const long n = dos::read_typed_line(buffer, room);
        if (n == dos::ctrl_c_typed) return {.interrupted = true};
        read.length = static_cast<std::size_t>(n);
    } else if (device && (input_information & dos::nul_device) != 0) {
        return {};
    } else {
        if (interruption_typed()) return {.interrupted = true};
        std::uint16_t error = 0;
        const auto size = static_cast<std::uint16_t>(room < redirected_read ? room : redirected_read);
        const long n = dos::read(dos::standard_input, buffer, size, &error);
        if (n < 0) return {.failure = reason_for(error)};
        read.length = static_cast<std::size_t>(n);
    }
    const std::size_t kept = ctrl_z.before_end(buffer, read.length);
    hidden = read.length - kept;
    return {.length = kept};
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
    bios::blank_screen(last ? users_colour : light_grey_on_black);  // the text mode in force, whatever its size
    bios::move_cursor(0);
    if (last) write_through_bios = false;  // nothing more is written but a failure's message, through DOS
}

void show_output() {}  // the screen shows what DOS is given as it comes

// The pause before the end, on the screen; its longest bounds it, as a million calls would take 20 seconds in
// DOSBox as installed. A redirected output gets none: the program ends once the input is done, as a DOS command
// does.
PauseTiming pause_timing() { return output_is_console == 1 ? PauseTiming::screen : PauseTiming::none; }

// The BIOS's count of ticks, 18.2 a second.
std::uint32_t clock_now() { return bios::ticks(); }

void wait_for(std::uint32_t) {}  // no wait here: the core reads the clock again, and asks for a Ctrl-C

// A Ctrl-C waiting in the keyboard buffer interrupts the pause.
bool interrupted() { return interruption_typed(); }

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
