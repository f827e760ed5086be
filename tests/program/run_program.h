// Runs the built korvane2 with its standard streams piped to the test (or redirected) and collects what it
// writes, its exit status and its peak memory.
#ifndef KORVANE2_TESTS_RUN_PROGRAM_H
#define KORVANE2_TESTS_RUN_PROGRAM_H

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct Outcome {
    std::string out;  // the standard output, whole (empty when it was given to a consumer)
    std::string err;  // the standard error, whole
    int status = -1;  // exit status, or -1 when the process ended by a signal
    int signal = 0;   // the signal that ended it, or 0
    // Measured while the program waits at the end of its input (see run_korvane2_measured), in KiB:
    long peak_kib = 0;  // the peak of its resident memory, file-mapped pages (code, the C library) included
    long anon_kib = 0;  // the memory it holds of its own: static data and stack
};

// Where a standard stream of the program goes: a pipe to the test (the default), nowhere (the descriptor is
// closed), a file opened for it, a pipe whose other end is already closed, or a descriptor of the test's own,
// whose open file (and its offset) the program then shares with the test.
struct Stream {
    enum Kind { piped, closed, file, broken_pipe, shared } kind = piped;
    const char* path = nullptr;  // for file
    int fd = -1;                 // for shared
    // The program's end is non-blocking (O_NONBLOCK), as when whoever shares its open file has set that.
    bool nonblocking = false;
    // For piped output: the test is a slow reader, who reads only once the pipe is full (or the program has
    // ended), so that each write of the program finds no room, or too little.
    bool slow_reader = false;
};

// Fills a buffer with more standard input and returns how much; 0 ends the input.
using Producer = std::function<std::size_t(char* buffer, std::size_t room)>;
// Takes each piece of the standard output as it comes.
using Consumer = std::function<void(std::string_view piece)>;

// Every run has a deadline, and a run whose output is collected whole has a cap on it: a program that does not
// end, or that writes without end, is killed, and the test fails saying which.
inline constexpr int run_deadline_seconds = 120;
inline constexpr std::size_t collected_output_cap = 64 * 1024 * 1024;

// Feeds input to the program's standard input, closes it, and waits for the program to end. The arguments follow
// the program's name on its command line.
Outcome run_korvane2(std::string_view input, Stream in = {}, Stream out = {},
                     const std::vector<std::string>& arguments = {});

// The same, with the input sent piece by piece: each piece only once the program has read all of the one before,
// so that each piece is a read of its own, however loaded the machine.
Outcome run_korvane2_in_pieces(const std::vector<std::string>& pieces, Stream in = {});

// The same, streaming: the input comes from produce and the output goes to consume, never held whole.
Outcome run_korvane2(const Producer& produce, const Consumer& consume, Stream in = {}, Stream out = {});

// Streams as above, but once all the input is sent, waits until answered() says the program has answered it
// all, and measures its peak memory then, while it waits for more, before closing its input.
Outcome run_korvane2_measured(const Producer& produce, const Consumer& consume, const std::function<bool()>& answered);

// The path of the program under test.
const char* korvane2_path();

#endif
