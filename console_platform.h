// Inside the console: what the portable core (console.cpp) needs from the platform it runs on, and what the core
// offers the platform in return. One file implements the platform side for each system: console_posix.cpp over
// the POSIX standard streams and a terminal's escape sequences, console_win32.cpp over the Windows console,
// console_web.cpp over a web page's terminal or node's standard streams, console_dos.cpp over MS-DOS's handles
// and the video BIOS.
//
// The core owns the buffers, the format and scan dispatch, the rules of when output is written, and every rule
// that platforms share: CR LF line ends where the platform's text has them, the escape sequences of a terminal's
// clears, the pause's moment by the clock, and the wording of the failure message. The platform owns the raw
// input and output, whether there is a screen, how it is cleared, its clock, the reason a system call failed,
// and what the process leaves behind when it ends. The calls run one way: the core calls the platform, which
// reports up (a result, a failure, an interruption) and never calls the program's console; the core offers the
// platform only the two services of `core` below. Neither side allocates memory.
//
// The user's interruption, and which platform ends the program itself:
// - MS-DOS reports it up. DOSBox never calls int 23h but hands the program Ctrl-C as a typed 03h, which the line
//   editor reads (`Read::interrupted`) or which waits in the keyboard buffer during the pause (`interrupted`);
//   the core ends the program on a blank screen, as a clear right before the end leaves it, with status 3.
// - POSIX ends it in the signal handler: Ctrl-C, Ctrl-\, SIGTERM and SIGHUP give the terminal its own colours
//   back, then end the process by the signal itself, as its default would, so that whoever waits for it (the
//   shell, a script) sees it killed by that signal. The signal may come at any moment, in a write that a stopped
//   terminal or a full pipe holds, or in a read of a pipe, where a flag would wait for the call to return; and
//   the end it owes is not the core's (no last clear, no status). A stop (Ctrl-Z) is no end: the handler gives
//   the terminal its colours for the stop, and the program's once continued.
// - Windows ends it in the control handler, which the system runs on a thread of its own at Ctrl-C and
//   Ctrl-Break: the console's attribute back, then ExitProcess with STATUS_CONTROL_C_EXIT, the end Windows gives
//   them by default. The main thread may be held in a read of a pipe or a write that the key does not cut short;
//   in a console read that it does cut short, it must get no further.
// - The web platform has none of its own: the page's keys are the line editor's, and under node the program's
//   host (web/node_host.js) takes the signals as the POSIX program does.
#ifndef KORVANE2_CONSOLE_PLATFORM_H
#define KORVANE2_CONSOLE_PLATFORM_H

#include <cstddef>
#include <cstdint>

namespace platform {

// The constants of the platform, which its build sets beside its file (CMakeLists.txt, cmake/dos.cmake):
// - KORVANE2_CONSOLE_BUFFER_SIZE, the size of each of the core's two buffers, the output's and the input's (a DOS
//   program holds its code, data and stack in one 64 KiB segment);
// - KORVANE2_CONSOLE_LINES_END_IN_CR_LF, 1 where the platform's text ends its lines in CR LF, as DOS's and
//   Windows's text files do, their screens too: the core then writes every newline of the output, and the
//   failure message's line end, as CR LF; else 0;
// - KORVANE2_CONSOLE_CLOCK_UNITS_IN_TEN_SECONDS, how many units of its clock (`clock_now`) make ten seconds.
#if !defined(KORVANE2_CONSOLE_BUFFER_SIZE) || !defined(KORVANE2_CONSOLE_LINES_END_IN_CR_LF) || \
    !defined(KORVANE2_CONSOLE_CLOCK_UNITS_IN_TEN_SECONDS)
#error "the platform's build sets the console's buffer size, its line ends and its clock's units"
#endif
inline constexpr std::size_t buffer_size = KORVANE2_CONSOLE_BUFFER_SIZE;
inline constexpr bool lines_end_in_cr_lf = KORVANE2_CONSOLE_LINES_END_IN_CR_LF;
inline constexpr unsigned clock_units_in_ten_seconds = KORVANE2_CONSOLE_CLOCK_UNITS_IN_TEN_SECONDS;

// What a platform reports up to the core: the core alone decides what follows, and says what failed. A reason
// is the system's, in words; the platform keeps its text until the next call, and the core cuts one too long
// for its message.
struct Read {
    std::size_t length = 0;         // bytes read; none, with neither of the two below, means the input has ended
    const char* failure = nullptr;  // the read failed, for this reason
    bool interrupted = false;       // the user's Ctrl-C, where the platform reports it up (DOS: see above)
};

// Writes bytes to the standard output, all of them, waiting as long as that takes. Returns nullptr when done,
// else the reason it failed.
const char* write_output(const char* bytes, std::size_t length);

// Reads at most room bytes (room > 0) of the standard input into buffer, waiting for at least one.
Read read_input(char* buffer, std::size_t room);

// Clears the screen, when the standard output has one; a pipe or a file gets nothing. Every clear but the last
// blanks the screen to light grey on black and leaves that as the colours of what is written next. The last one,
// which the program ends on, blanks it in the terminal's own colours and leaves those, so the terminal is given
// back as it was found. The clear reaches the screen in order with the text: a terminal's escape sequences
// through core::put_terminal_clear, a screen changed by the system's calls after a core::flush.
void clear_screen(bool last);

// The program marks time right after writing output: the first of a run of empty texts, with everything printed
// so far written out. A platform whose screen is painted only when the program yields (a web page's) lets it be
// painted now, so that what the pause shows is seen; on the others there is nothing to do.
void show_output();

// The pause before the end: the program marks time with a run of empty texts after its banner, and asks between
// them whether the pause is over; the core keeps its moment by the platform's clock. Where the output is a
// screen, the banner stays on it for a moment, counted from the first ask: the calls end once it has lasted
// `pause_longest_ms`, where they would take longer, and when they are done the clear that ends the pause waits
// until it has lasted `pause_shortest_ms`. A pipe or a file gets neither: the calls alone are its pause, or none
// where they are slow (DOS's is over at the first ask).
inline constexpr unsigned pause_shortest_ms = 700, pause_longest_ms = 1000;

enum class PauseTiming {
    screen,       // the longest and the shortest by the clock
    calls_alone,  // no clock
    none,         // over at the first ask
};

// How the pause goes by the clock for the output the first clear found.
PauseTiming pause_timing();

// The platform's clock: now, in its own units, `clock_units_in_ten_seconds` of them in ten seconds, modulo 2^32.
// A count since midnight may go back: the core counts a clock that went back as a pause that has lasted for ever.
std::uint32_t clock_now();

// Waits about `units` of the clock, or less; a platform with no wait that a key cuts short returns at once, and
// the core reads the clock and asks `interrupted` again.
void wait_for(std::uint32_t units);

// Asked between the pause's empty texts and its waits: whether the user has interrupted it, where the platform
// reports that up (DOS: a Ctrl-C waiting in the keyboard buffer, which it takes, with the keys typed ahead).
bool interrupted();

// The end of the input at a line that begins with Ctrl-Z, as DOS's text has it and a Windows console keeps it:
// the bytes of each read that come before that Ctrl-Z, and none once the input has ended there.
class CtrlZAtLineStart {
public:
    // How many of the bytes read come before the end: all of them where no line of theirs begins with Ctrl-Z.
    std::size_t before_end(const char* bytes, std::size_t length) {
        if (ended_) return 0;
        for (std::size_t i = 0; i < length; ++i) {
            if (bytes[i] == ctrl_z && at_line_start_) {
                ended_ = true;
                return i;
            }
            at_line_start_ = bytes[i] == '\n';
        }
        return length;
    }
    bool ended() const { return ended_; }

private:
    static constexpr char ctrl_z = 0x1A;
    bool at_line_start_ = true;
    bool ended_ = false;
};

// The program is ending normally; `unread` bytes that were read from the standard input were never taken by a
// conversion. A seekable input is given back to the next reader right after the last byte taken.
void finish(std::size_t unread);

// The process ends on a failure of a standard stream: `line` is the whole message, its line end included. The
// platform gives the screen back as far as it can, writes the line to the standard error (nothing is left to
// tell if that fails), and ends the process with status 1 at once, writing no more output.
[[noreturn]] void end_on_failure(const char* line, std::size_t length);

}  // namespace platform

// A terminal's escape sequences, for the platforms that talk to one.
namespace terminal {
inline constexpr char grey_on_black[] = "\x1b[0;37;40m";
inline constexpr char own_colours[] = "\x1b[0m";  // the terminal's own colours, and no other attribute
inline constexpr char erase_and_home[] = "\x1b[2J\x1b[H";
}  // namespace terminal

// What the core offers the platform in return.
namespace core {

// Writes out everything the program has printed so far.
void flush();

// Appends a terminal's clear to the output, in order with the program's text: the colours first, so that the
// erase paints every cell in them (light grey on black, or on the last clear the terminal's own colours, as
// `clear` leaves the screen), then the erase and the cursor home.
void put_terminal_clear(bool last);

}  // namespace core

#endif
