// The console: the services a text-mode program gets from its platform, over the standard input and output.
//
// - console_clear blanks the screen to light grey on black and puts the cursor at the top-left corner. It does
//   so only when the standard output is a terminal; a pipe or a file has no screen, and gets nothing.
// - console_printf writes a format with plain text and the conversions %s, %.3f (see console_format.h) and %%.
// - console_scanf reads with the conversions %f (see console_scan.h; white space is skipped first) and %c (the
//   next character, white space or not), one after another as the format lists them. It returns the number of
//   values stored, or EOF when the input ended before the first conversion could be done.
// - console_exit writes out all output and ends the process with the status. A clear right before it is the
//   clear the program ends on: on a terminal it blanks the screen in the terminal's own colours, not grey on
//   black, so the shell finds the terminal as it was. Input read ahead but never taken is given back to a
//   seekable standard input, so the next reader of a file starts right after the last character taken.
//
// On a terminal, the signals that end or stop the program (Ctrl-C, SIGTERM, SIGQUIT, SIGHUP, Ctrl-Z) give the
// terminal its own colours back first; a stopped program takes its colours up again when it is continued.
//
// Output is held in a fixed buffer and written out in order: when the buffer is full, before the program waits
// for input, at exit, and at a call with the empty format, since a program that prints nothing over and over is
// marking time, and what it printed before must be on the screen meanwhile. Input is read through a fixed buffer
// too, so no line is ever held whole. Nothing here allocates memory.
//
// A read error on the standard input or a failed write to the standard output ends the process with a one-line
// message on the standard error and status 1.
#ifndef KORVANE2_CONSOLE_H
#define KORVANE2_CONSOLE_H

#include <cstdio>  // EOF

void console_clear();

// Calls are real calls under every optimisation: the compiler must not prove one to do nothing and drop it. g++
// would look inside the function (noipa stops that); clang knows no noipa, and keeps a call it may not inline.
#if defined(__clang__)
#define CONSOLE_KEEP_CALLS gnu::noinline
#else
#define CONSOLE_KEEP_CALLS gnu::noipa
#endif

[[CONSOLE_KEEP_CALLS, gnu::format(printf, 1, 2)]] int console_printf(const char* format, ...);

[[gnu::format(scanf, 1, 2)]] int console_scanf(const char* format, ...);

[[noreturn]] void console_exit(int status);

#endif
