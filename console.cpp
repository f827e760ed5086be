// The portable core of the console: the output and input buffers, the printf and scanf dispatch, the rules of
// when output is written, and what every platform shares: the line ends of its text, a terminal's clears and the
// failure message. What touches the system is in the platform file (see console_platform.h), which reports up
// what became of a read, a write or the pause; what the program's console does about it is decided here.
//
// Two parts: the program's console (console.h), then the services offered to the platforms (`core`).
#include "console.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console_format.h"
#include "console_platform.h"
#include "console_scan.h"

namespace {

using platform::buffer_size;

// Output not yet written: output[0, output_used).
char output[buffer_size];
std::size_t output_used = 0;

// Input read but not yet taken: input[input_next, input_end). Once the input has ended it stays ended.
char input[buffer_size];
std::size_t input_next = 0;
std::size_t input_end = 0;
bool input_ended = false;

// A clear is asked for but not yet done. It is done before anything else reaches the screen: the next text, a
// wait for input, a pause. A clear still pending when the program ends is the one it ends on.
bool clear_pending = false;

// The status of a program that the user's Ctrl-C ends where the platform hands it over as a key: 3, Ctrl-C's
// character.
constexpr int interrupted_status = 3;

// The text of the failure message's line end.
constexpr const char* line_end = platform::lines_end_in_cr_lf ? "\r\n" : "\n";

// Appends at most `most` characters of text to a line; returns the line's new end.
char* append(char* end, const char* text, std::size_t most) {
    while (most-- > 0 && *text != '\0') *end++ = *text++;
    return end;
}

// Ends the process on a failure of a standard stream: "korvane2: <what>: <reason>" and the platform's line end.
// `what` says what failed, `reason` why, in the system's words; each is cut at 120 characters.
[[noreturn]] void fail(const char* what, const char* reason) {
    char line[256];  // room for 10 + 120 + 2 + 120 + 2 characters
    char* end = append(line, "korvane2: ", 10);
    end = append(end, what, 120);
    end = append(end, ": ", 2);
    end = append(end, reason, 120);
    end = append(end, line_end, 2);
    platform::end_on_failure(line, static_cast<std::size_t>(end - line));
}

void write_output(const char* bytes, std::size_t length) {
    const char* failure = platform::write_output(bytes, length);
    if (failure != nullptr) fail("cannot write the standard output", failure);
}

// The program has marked time with a pause, asking whether it was over: the clear after it waits until the
// pause has lasted its shortest.
bool pausing = false;

// The user's Ctrl-C, where the platform reports it up, at a read or during the pause: the program ends at once
// on a blank screen, in the colours it found, as a clear right before the end leaves it, with no more of the
// pause.
[[noreturn]] void end_on_interruption() {
    pausing = false;
    console_clear();
    console_exit(interrupted_status);
}

// The pause's moment by the platform's clock, which the first look starts, as the first ask starts the pause:
// how long it has lasted, in the clock's units, modulo 2^32. A clock that wraps around counts on; one that went
// back (a count since midnight) counts as a pause that has lasted for ever, far beyond its longest.
class PauseClock {
public:
    std::uint32_t lasted() {
        const std::uint32_t now = platform::clock_now();
        if (!started_) {
            started_ = true;
            began_ = now;
        }
        return now - began_;
    }

private:
    bool started_ = false;
    std::uint32_t began_ = 0;
};
PauseClock pause_clock;

constexpr std::uint32_t clock_units(unsigned milliseconds) {
    return static_cast<std::uint32_t>(milliseconds *
                                      static_cast<unsigned long long>(platform::clock_units_in_ten_seconds) / 10000);
}

// Before the clear that ends the pause: where the output is a screen, waits until the pause has lasted its
// shortest; the user's Ctrl-C meanwhile ends the program.
void wait_out_pause() {
    if (platform::pause_timing() != platform::PauseTiming::screen) return;
    constexpr std::uint32_t shortest = clock_units(platform::pause_shortest_ms);
    for (std::uint32_t lasted; (lasted = pause_clock.lasted()) < shortest;) {
        if (platform::interrupted()) end_on_interruption();
        platform::wait_for(shortest - lasted);
    }
}

void clear_screen(bool last) {
    if (pausing) {
        pausing = false;
        wait_out_pause();
    }
    platform::clear_screen(last);
}

void do_pending_clear() {
    clear_pending = false;
    clear_screen(false);
}

// Appends text to the output, writing out whenever the buffer fills.
void put_slowly(const char* text, std::size_t length) {
    while (length > buffer_size - output_used) {
        const std::size_t room = buffer_size - output_used;
        std::memcpy(output + output_used, text, room);
        output_used += room;
        text += room;
        length -= room;
        core::flush();
    }
    std::memcpy(output + output_used, text, length);
    output_used += length;
}

inline void put(const char* text, std::size_t length) {
    if (length > buffer_size - output_used) return put_slowly(text, length);
    std::memcpy(output + output_used, text, length);
    output_used += length;
}

// Reads more input behind the unread bytes, which move to the front of the buffer first. Returns false when the
// input has ended. The callers ask for more only with at most one number attempt unread, far less than the buffer,
// so there is always room to read into.
bool read_more() {
    if (input_ended) return false;
    std::memmove(input, input + input_next, input_end - input_next);
    input_end -= input_next;
    input_next = 0;
    if (clear_pending) do_pending_clear();
    core::flush();  // the program may wait here: everything it printed must be on the screen
    const platform::Read read = platform::read_input(input + input_end, buffer_size - input_end);
    if (read.failure != nullptr) fail("cannot read the standard input", read.failure);
    if (read.interrupted) end_on_interruption();
    input_end += read.length;
    input_ended = read.length == 0;
    return !input_ended;
}

int peek() {
    if (input_next == input_end && !read_more()) return EOF;
    return static_cast<unsigned char>(input[input_next]);
}

// The next '%' of a format, or else its terminating NUL: one pass over the text.
const char* next_conversion(const char* format) {
    while (*format != '\0' && *format != '%') ++format;
    return format;
}

bool is_white_space(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// "%f": 1 with the number stored, 0 when the attempt held no digit, EOF when the input ended first.
int scan_float(float* value) {
    int c;
    while (is_white_space(c = peek())) ++input_next;
    if (c == EOF) return EOF;
    NumberScan scan = scan_number(input + input_next, input_end - input_next);
    while (scan.needs_more && read_more()) scan = scan_number(input + input_next, input_end - input_next);
    const char* text = input + input_next;
    input_next += scan.length;
    if (!scan.has_digits) return 0;
    *value = number_value(text, scan.length);
    return 1;
}

// "%c": the next character, white space or not.
int scan_char(char* value) {
    const int c = peek();
    if (c == EOF) return EOF;
    *value = static_cast<char>(c);
    ++input_next;
    return 1;
}

// Writes the program's text as the platform's text has it: where lines end in CR LF, every newline goes out as
// CR LF, a piece at a time.
void write_text(const char* bytes, std::size_t length) {
    if constexpr (!platform::lines_end_in_cr_lf) {
        write_output(bytes, length);
    } else {
        char text[1024];
        while (length > 0) {
            std::size_t used = 0;
            while (length > 0 && used < sizeof text - 1) {
                if (*bytes == '\n') text[used++] = '\r';
                text[used++] = *bytes++;
                --length;
            }
            write_output(text, used);
        }
    }
}

// The calls that are not plain text fitting in the buffer: a pending clear, the empty text, "%%", a full buffer.
[[gnu::noinline]] int print_slowly(ConsoleFormat<> text) {
    if (clear_pending) do_pending_clear();
    if (text.size() == 0) {  // marking time: what was printed before must be on the screen meanwhile
        if (output_used != 0) {
            core::flush();
            platform::show_output();
        }
        return 0;
    }
    if (!text.plain()) return console_printf_arguments(text.text());
    put(text.text(), text.size());
    return static_cast<int>(text.size());
}

}  // namespace

// ---- The program's console (console.h) ----

void console_clear() { clear_pending = true; }

// Most calls: plain text that fits, one test and a copy. A text with a directive has a plain_size beyond any
// room, and the empty text's, less one, wraps around to the largest size: both go the slow way.
int console_printf(ConsoleFormat<> text) {
    const std::size_t size = text.plain_size();
    if (size - 1 >= buffer_size - output_used || clear_pending) return print_slowly(text);
    char* at = output + output_used;
    output_used += size;
    std::memcpy(at, text.text(), size);
    return static_cast<int>(size);
}

int console_printf_arguments(const char* format, ...) {
    if (clear_pending) do_pending_clear();
    std::size_t written = 0;
    const auto emit = [&written](const char* text, std::size_t length) {
        put(text, length);
        written += length;
    };
    std::va_list arguments;
    va_start(arguments, format);
    for (const char* f = format; *f != '\0';) {
        const char* next = next_conversion(f);
        emit(f, static_cast<std::size_t>(next - f));
        f = next;
        if (*f == '\0') break;
        if (f[1] == 's') {
            const char* text = va_arg(arguments, const char*);
            emit(text, std::strlen(text));
            f += 2;
        } else if (std::strncmp(f, "%.3f", 4) == 0) {
            char digits[format_fixed3_max];
            emit(digits, format_fixed3(va_arg(arguments, double), digits));
            f += 4;
        } else {
            // "%%" prints a '%'; anything else is no conversion of this console and prints as it stands.
            emit(f, 1);
            f += f[1] == '%' ? 2 : 1;
        }
    }
    va_end(arguments);
    return static_cast<int>(written);
}

int console_scanf_arguments(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    int stored = 0;
    for (const char* f = format; f[0] == '%' && (f[1] == 'f' || f[1] == 'c'); f += 2) {
        const int got = f[1] == 'f' ? scan_float(va_arg(arguments, float*)) : scan_char(va_arg(arguments, char*));
        if (got != 1) {
            if (got == EOF && stored == 0) stored = EOF;
            break;
        }
        ++stored;
    }
    va_end(arguments);
    return stored;
}

bool console_pause_over() {
    pausing = true;
    if (platform::interrupted()) end_on_interruption();
    switch (platform::pause_timing()) {
        case platform::PauseTiming::screen: {
            constexpr std::uint32_t longest = clock_units(platform::pause_longest_ms);
            return pause_clock.lasted() >= longest;
        }
        case platform::PauseTiming::calls_alone:
            return false;
        case platform::PauseTiming::none:
            break;
    }
    return true;
}

void console_exit(int status) {
    if (clear_pending) {
        clear_pending = false;
        clear_screen(true);
    }
    core::flush();
    platform::finish(input_end - input_next);
    std::exit(status);
}

// ---- Offered to the platforms (console_platform.h) ----

void core::flush() {
    if (output_used == 0) return;
    write_text(output, output_used);
    output_used = 0;
}

void core::put_terminal_clear(bool last) {
    const char* colours = last ? terminal::own_colours : terminal::grey_on_black;
    put(colours, std::strlen(colours));
    put(terminal::erase_and_home, sizeof terminal::erase_and_home - 1);
}
