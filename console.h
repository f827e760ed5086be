// The console: the services a text-mode program gets from its platform, over the standard input and output.
//
// - console_clear blanks the screen to light grey on black and puts the cursor at the top-left corner. It does
//   so only when the standard output is a terminal; a pipe or a file has no screen, and gets nothing.
// - console_printf writes a format with plain text and the conversions %s, %.3f (see console_format.h) and %%.
//   The format is a string literal, whose length and directives are known where the call is compiled.
// - console_scanf reads with the conversions %f (see console_scan.h; white space is skipped first) and %c (the
//   next character, white space or not), one after another as the format lists them. It returns the number of
//   values stored, or EOF when the input ended before the first conversion could be done. Its format, too, is a
//   string literal checked where the call is compiled.
// - console_exit writes out all output and ends the process with the status. A clear right before it is the
//   clear the program ends on: on a terminal it blanks the screen in the terminal's own colours, not grey on
//   black, so the shell finds the terminal as it was. Input read ahead but never taken is given back to a
//   seekable standard input, so the next reader of a file starts right after the last character taken.
//
// On a terminal, the signals that end or stop the program (Ctrl-C, SIGTERM, SIGQUIT, SIGHUP, Ctrl-Z, and the
// terminal's SIGTTIN and SIGTTOU to a program in the background) give the terminal its own colours back first; a
// stopped program takes its colours up again when it is continued.
//
// Output is held in a fixed buffer and written out in order: when the buffer is full, before the program waits
// for input, at exit, and at a call with the empty format, since a program that prints nothing over and over is
// marking time, and what it printed before must be on the screen meanwhile. Input is read through a fixed buffer
// too, so no line is ever held whole. Nothing here allocates memory.
//
// A read error on the standard input or a failed write to the standard output ends the process with a one-line
// message on the standard error and status 1. On MS-DOS, a Ctrl-C typed at the console, which DOSBox hands the
// program as a key, ends it at once on a blank screen with status 3 (Ctrl-C is character 3), as one typed during a
// redirected run or the pause does, what was printed before it written out.
#ifndef KORVANE2_CONSOLE_H
#define KORVANE2_CONSOLE_H

#include <cstddef>
#include <cstdio>  // EOF
#include <type_traits>

void console_clear();

// The format of a console_printf call with its arguments' types, always a string literal, taken apart where the
// call is compiled: its length, and whether it holds a directive, are known there, so a call with plain text
// costs the copy of its bytes and nothing else. A format that does not compile: a directive other than %s, %.3f
// and %%; a %s whose argument is no C string, or a %.3f whose argument is neither a double nor a float (which
// the call widens to a double); more or fewer arguments than directives.
template <class... Arguments>
class ConsoleFormat {
public:
    template <std::size_t N>
    consteval ConsoleFormat(const char (&literal)[N]) : text_(literal), size_(N - 1) {
        const Kind kinds[] = {Kind::other, kind_of<Arguments>...};  // from 1: an array may not be empty
        std::size_t taken = 0;
        for (std::size_t i = 0; i + 1 < N; ++i) {
            if (literal[i] != '%') continue;
            size_ |= directives;
            if (literal[i + 1] == '%') {
                ++i;
                continue;
            }
            const bool string = literal[i + 1] == 's';
            if (string) {
                ++i;
            } else if (literal[i + 1] == '.' && literal[i + 2] == '3' && literal[i + 3] == 'f') {
                i += 3;
            } else {
                directive_is_not_percent_s_or_percent_3f();  // not constexpr: stops the compilation here
            }
            if (taken == sizeof...(Arguments)) more_directives_than_arguments();
            if (kinds[++taken] != (string ? Kind::c_string : Kind::floating)) directive_does_not_match_its_argument();
        }
        if (taken != sizeof...(Arguments)) more_arguments_than_directives();
    }
    const char* text() const { return text_; }
    std::size_t size() const { return size_ & ~directives; }
    bool plain() const { return (size_ & directives) == 0; }
    // The length of plain text; for a text with a directive, a number larger than any buffer.
    std::size_t plain_size() const { return size_; }

private:
    enum class Kind { c_string, floating, other };
    template <class T>
    static constexpr Kind kind_of = std::is_same_v<T, const char*> || std::is_same_v<T, char*>   ? Kind::c_string
                                    : std::is_floating_point_v<T> && sizeof(T) <= sizeof(double) ? Kind::floating
                                                                                                 : Kind::other;
    // Never defined, never called: a call of one in the constructor is a compile error that names the fault.
    static void directive_is_not_percent_s_or_percent_3f();
    static void directive_does_not_match_its_argument();
    static void more_directives_than_arguments();
    static void more_arguments_than_directives();
    static constexpr std::size_t directives = std::size_t{1} << (8 * sizeof(std::size_t) - 1);
    const char* text_;
    std::size_t size_;  // the text's length, with the top bit set when it holds a directive
};

// Calls are real calls under every optimisation: the compiler must not prove one to do nothing and drop it. g++
// would look inside the function (noipa stops that); clang knows no noipa, and keeps a call it may not inline.
#if defined(__clang__)
#define CONSOLE_KEEP_CALLS gnu::noinline
#else
#define CONSOLE_KEEP_CALLS gnu::noipa
#endif

// A text without arguments: plain, or with "%%" for a '%'. The empty text writes nothing and marks time.
[[CONSOLE_KEEP_CALLS]] int console_printf(ConsoleFormat<> text);

// A format with its arguments: a C string for each %s, a double for each %.3f, in order.
[[CONSOLE_KEEP_CALLS]] int console_printf_arguments(const char* format, ...);

template <class... Arguments>
requires(sizeof...(Arguments) > 0) inline int console_printf(std::type_identity_t<ConsoleFormat<Arguments...>> format,
                                                             Arguments... arguments) {
    return console_printf_arguments(format.text(), arguments...);
}

// The format of a console_scanf call with its arguments' types, a string literal checked where the call is
// compiled, as a ConsoleFormat is. A format that does not compile: anything but a run of %f and %c directives
// (no text, no white space, no other directive); a %f whose argument is no float*, a %c whose argument is no
// char*; more or fewer arguments than directives.
template <class... Arguments>
class ConsoleScanFormat {
public:
    template <std::size_t N>
    consteval ConsoleScanFormat(const char (&literal)[N]) : text_(literal) {
        const Kind kinds[] = {Kind::other, kind_of<Arguments>...};  // from 1: an array may not be empty
        std::size_t taken = 0;
        for (std::size_t i = 0; i + 1 < N; i += 2) {
            const bool number = literal[i] == '%' && literal[i + 1] == 'f';
            if (!number && !(literal[i] == '%' && literal[i + 1] == 'c')) directive_is_not_percent_f_or_percent_c();
            if (taken == sizeof...(Arguments)) more_directives_than_arguments();
            if (kinds[++taken] != (number ? Kind::float_pointer : Kind::char_pointer)) {
                directive_does_not_match_its_argument();
            }
        }
        if (taken != sizeof...(Arguments)) more_arguments_than_directives();
    }
    const char* text() const { return text_; }

private:
    enum class Kind { float_pointer, char_pointer, other };
    template <class T>
    static constexpr Kind kind_of = std::is_same_v<T, float*>  ? Kind::float_pointer
                                    : std::is_same_v<T, char*> ? Kind::char_pointer
                                                               : Kind::other;
    // Never defined, never called: a call of one in the constructor is a compile error that names the fault.
    static void directive_is_not_percent_f_or_percent_c();
    static void directive_does_not_match_its_argument();
    static void more_directives_than_arguments();
    static void more_arguments_than_directives();
    const char* text_;
};

// A format of %f and %c directives with a float* for each %f and a char* for each %c, in order.
int console_scanf_arguments(const char* format, ...);

template <class... Arguments>
inline int console_scanf(std::type_identity_t<ConsoleScanFormat<Arguments...>> format, Arguments... arguments) {
    return console_scanf_arguments(format.text(), arguments...);
}

[[noreturn]] void console_exit(int status);

// Whether a pause of empty console_printf calls has lasted long enough by the clock, asked between the calls.
// Where the output is a screen, what the pause shows stays on it for a moment: the pause is over once it has
// lasted a second, however many calls are left (on MS-DOS one call costs about 60 instructions, and DOSBox as
// installed runs 3 million a second: a million calls would freeze the screen for 20 seconds), and the clear
// after it waits until it has lasted 0.7 s (a million calls take a hundredth of that on a current PC). Into a
// pipe or a file the calls alone are the pause, and it is never over by the clock; on MS-DOS, where they are
// slow, it is over at once. A Ctrl-C typed meanwhile on MS-DOS ends the program, as one typed at its prompt does.
bool console_pause_over();

#endif
