// Runs the built korvane2 with piped standard streams and collects what it writes.
#ifndef KORVANE2_TESTS_RUN_PROGRAM_H
#define KORVANE2_TESTS_RUN_PROGRAM_H

#include <string>
#include <string_view>

struct Outcome {
    std::string out;   // the standard output, whole
    std::string err;   // the standard error, whole
    int status = -1;   // exit status, or -1 when the process ended by a signal
    int signal = 0;    // the signal that ended it, or 0
};

// Feeds input to the program's standard input, then closes it, and waits for the program to end.
Outcome run_korvane2(std::string_view input);

// The path of the program under test.
const char* korvane2_path();

#endif
