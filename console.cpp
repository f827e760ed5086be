#include "console.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console_format.h"
#include "console_scan.h"

namespace {

constexpr std::size_t buffer_size = 64 * 1024;

// Output not yet written: output[0, output_used).
char output[buffer_size];
std::size_t output_used = 0;

// Input read but not yet taken: input[input_next, input_end). Once the input has ended it stays ended.
char input[buffer_size];
std::size_t input_next = 0;
std::size_t input_end = 0;
bool input_ended = false;

// -1 until the first clear asks whether the standard output is a terminal.
int output_is_terminal = -1;

[[noreturn]] void fail(const char* what, int error) {
    char line[256] = "korvane2: ";  // room for 10 + 100 + 2 + 100 + 1 characters and the NUL
    std::strncat(line, what, 100);
    std::strcat(line, ": ");
    std::strncat(line, std::strerror(error), 100);
    std::strcat(line, "\n");
    const ssize_t ignored = write(STDERR_FILENO, line, std::strlen(line));  // nothing is left to tell if this fails
    (void)ignored;
    _exit(1);
}

void wait_until_ready(int fd, short events) {
    pollfd ready{fd, events, 0};
    poll(&ready, 1, -1);
}

void flush_output() {
    std::size_t done = 0;
    while (done < output_used) {
        const ssize_t n = write(STDOUT_FILENO, output + done, output_used - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            wait_until_ready(STDOUT_FILENO, POLLOUT);
        } else {
            fail("cannot write the standard output", n < 0 ? errno : EIO);
        }
    }
    output_used = 0;
}

// Appends text to the output, writing out whenever the buffer fills.
void put_slowly(const char* text, std::size_t length) {
    while (length > buffer_size - output_used) {
        const std::size_t room = buffer_size - output_used;
        std::memcpy(output + output_used, text, room);
        output_used += room;
        text += room;
        length -= room;
        flush_output();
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
    flush_output();  // the program may wait here: everything it printed must be on the screen
    for (;;) {
        const ssize_t n = read(STDIN_FILENO, input + input_end, buffer_size - input_end);
        if (n > 0) {
            input_end += static_cast<std::size_t>(n);
            return true;
        }
        if (n == 0) {
            input_ended = true;
            return false;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            wait_until_ready(STDIN_FILENO, POLLIN);
            continue;
        }
        fail("cannot read the standard input", errno);
    }
}

int peek() {
    if (input_next == input_end && !read_more()) return EOF;
    return static_cast<unsigned char>(input[input_next]);
}

// The next '%' of a format, or else its terminating NUL.
const char* next_conversion(const char* format) {
#ifdef __GLIBC__
    return strchrnul(format, '%');  // one pass over the text
#else
    const char* percent = std::strchr(format, '%');
    return percent != nullptr ? percent : format + std::strlen(format);
#endif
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

}  // namespace

void console_clear() {
    if (output_is_terminal < 0) output_is_terminal = isatty(STDOUT_FILENO);
    if (output_is_terminal == 0) return;
    // Light grey on black first, so that the erase paints every cell in those colours; then erase, then home.
    static const char clear[] = "\x1b[0;37;40m\x1b[2J\x1b[H";
    put(clear, sizeof clear - 1);
}

int console_printf(const char* format, ...) {
    if (*format == '\0') {  // marking time: what was printed before must be on the screen meanwhile
        if (output_used != 0) flush_output();
        return 0;
    }
    std::size_t written = 0;
    const auto emit = [&written](const char* text, std::size_t length) {
        put(text, length);
        written += length;
    };
    const char* f = next_conversion(format);
    emit(format, static_cast<std::size_t>(f - format));
    if (*f == '\0') return static_cast<int>(written);  // plain text, most calls: no arguments to look at

    std::va_list arguments;
    va_start(arguments, format);
    while (*f != '\0') {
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
        const char* next = next_conversion(f);
        emit(f, static_cast<std::size_t>(next - f));
        f = next;
    }
    va_end(arguments);
    return static_cast<int>(written);
}

int console_scanf(const char* format, ...) {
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

void console_exit(int status) {
    flush_output();
    std::exit(status);
}
