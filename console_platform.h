// Inside the console: what the portable core (console.cpp) needs from the platform it runs on, and what the core
// offers the platform in return. One file implements the platform side for each system: console_posix.cpp over
// the POSIX standard streams and a terminal's escape sequences, console_win32.cpp over the Windows console,
// console_web.cpp over a web page's terminal or node's standard streams, console_dos.cpp over MS-DOS's handles
// and the video BIOS.
//
// The core owns the buffers, the format and scan dispatch, the rules of when output is written, and every rule
// that platforms share: CR LF line ends where the platform's text has them, the escape sequences of a terminal's
// clears, and the wording of the failure message. The platform owns the raw input and output, whether there is a
// screen, how it is cleared, the reason a system call failed, and what the process leaves behind when it ends.
// The calls run one way: the core calls the platform, which reports up (a result, a failure, an interruption)
// and never calls the program's console; the core offers the platform only the two services of `core` below.
// Neither side allocates memory.
#ifndef KORVANE2_CONSOLE_PLATFORM_H
#define KORVANE2_CONSOLE_PLATFORM_H

#include <cstddef>

namespace platform {

// The size of each of the core's two buffers, the output's and the input's: the platform's choice. A DOS program
// holds its code, data and stack in one 64 KiB segment.
#ifdef KORVANE2_DOS
inline constexpr std::size_t buffer_size = 8 * 1024;
#else
inline constexpr std::size_t buffer_size = 64 * 1024;
#endif

// Whether the platform's text ends its lines in CR LF, as DOS's and Windows's text files do, their screens too:
// the core then writes every newline of the output, and the failure message's line end, as CR LF.
#if defined(KORVANE2_DOS) || defined(_WIN32)
inline constexpr bool lines_end_in_cr_lf = true;
#else
inline constexpr bool lines_end_in_cr_lf = false;
#endif

// What a platform reports up to the core: the core alone decides what follows, and says what failed. A reason
// is the system's, in words; the platform keeps its text until the next call, and the core cuts one too long
// for its message.
struct Read {
    std::size_t length = 0;         // bytes read; none, with neither of the two below, means the input has ended
    const char* failure = nullptr;  // the read failed, for this reason
    bool interrupted = false;       // the user's Ctrl-C, which the platform hands the program rather than ending it
};

enum class Pause { going_on, over, interrupted };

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
// them whether the pause is over. Where the output is a screen, the banner stays on it for a moment by the
// platform's clock, counted from the first ask: the calls end once it has lasted `pause_longest_ms`, where they
// would take longer, and when they are done the program waits until it has lasted `pause_shortest_ms`. A pipe or
// a file gets neither: the calls alone are its pause, or none where they are slow (DOS's is over at the first ask).
inline constexpr unsigned pause_shortest_ms = 700, pause_longest_ms = 1000;

// Asked between the empty texts of the pause: whether it has lasted its longest, or the user interrupted it.
Pause pause_over();

// Asked once the calls are done, before the clear that ends the pause: waits until the pause has lasted its
// shortest, where the output is a screen. Over, or interrupted by the user meanwhile.
Pause wait_out_pause();

// The moment a pause began by a platform's clock, which the first look at it starts, as the first ask starts the
// pause: how long it has lasted, in the clock's units. A clock that went back (a count since midnight) counts as
// a pause that has lasted for ever.
class PauseClock {
public:
    unsigned long long lasted(unsigned long long now) {
        if (!started_) {
            started_ = true;
            began_ = now;
        }
        return now < began_ ? ~0ULL : now - began_;
    }

private:
    bool started_ = false;
    unsigned long long began_ = 0;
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
