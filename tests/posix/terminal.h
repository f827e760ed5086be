// The built korvane2 on a pseudo-terminal of 25 rows by 80 columns, the screen it was made for, with everything
// it writes rendered by libvterm. Input is typed as a person would, and the terminal echoes it.
//
// Every wait is bounded: a wait that times out fails the test with the screen it saw.
#ifndef KORVANE2_TESTS_TERMINAL_H
#define KORVANE2_TESTS_TERMINAL_H

#include <gtest/gtest.h>
#include <sys/types.h>
#include <vterm.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "dialogue_texts.h"

inline constexpr int screen_rows = static_cast<int>(screen_height);
inline constexpr int screen_columns = 80;

class Terminal {
public:
    // The emulated screen starts dirty, in colours the program must paint over: white on blue, with text.
    Terminal();
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    struct Start {
        bool as_job = false;              // as the foreground job of a shell with job control, so that Ctrl-Z stops it
        bool in_background = false;       // as a job, but in the background: reading stops it (SIGTTIN)
        bool tostop = false;              // as a job, on a terminal that stops a background job that writes too
        int ignored_signal = 0;           // a signal ignored when the program starts, as under nohup
        const char* write_log = nullptr;  // a file to log each of the program's writes into (see write_log.c)
        int failing_write = 0;            // the program's write to its standard output of this number fails (EIO)
        bool input_piped = false;         // its standard input is a pipe from the test (send, end_input)
        const char* input_path = nullptr;  // its standard input is this file, opened for reading
        int input_fd = -1;                 // its standard input is this descriptor of the test's, and its open file
        bool output_piped = false;        // its standard output is a pipe to the test (piped_output)
        bool error_piped = false;         // its standard error is a pipe to the test (piped_error)
        bool nonblocking = false;         // the terminal's open file is non-blocking, as a program may leave it
    };
    void start(Start how);
    void start() { start(Start{}); }
    void type(std::string_view keys);
    // For a program whose input is piped: sends bytes down the pipe; closes it.
    void send(std::string_view bytes);
    void end_input();

    // The program's process: the job when it runs as one.
    pid_t program() const { return job_ > 0 ? job_ : child_; }
    // For a program started as a job: waits until the job shell reports the state, a line such as "stopped 20",
    // rendering what the program writes meanwhile.
    testing::AssertionResult wait_for_job(std::string_view state);
    // For a program started as a job: the shell's `fg`, which gives the job the terminal and continues it.
    void foreground();
    // For a program started as a job in the foreground: once the job waits for input (asleep in its read), the
    // shell takes the terminal back and leaves the job running in the background.
    testing::AssertionResult put_in_background_running();

    // Waits until the program's output holds text at least `times` times.
    testing::AssertionResult wait_for_output(std::string_view text, int times = 1) {
        return wait_for(output_, text, times);
    }
    // Waits until the program has ended and its output is all rendered; stores its wait status.
    testing::AssertionResult wait_for_exit(int& status);

    std::string row(int r) const;  // the row's text, trailing blanks dropped
    VTermPos cursor() const;
    VTermScreenCell cell(int r, int c) const;
    std::string screen() const;                            // every row, for failure messages
    const std::string& output() const { return output_; }  // every byte the program wrote to the terminal
    // For a program whose output is piped: waits until that output holds text; every byte of it.
    testing::AssertionResult wait_for_piped_output(std::string_view text, int times = 1) {
        return wait_for(pipes_[0].bytes, text, times);
    }
    const std::string& piped_output() const { return pipes_[0].bytes; }
    // For a program whose standard error is piped: every byte of it.
    const std::string& piped_error() const { return pipes_[1].bytes; }

private:
    // Renders what arrived, and takes in what came down the output pipe; false once the program's side of the
    // terminal and the pipe are both closed.
    bool pump(std::chrono::milliseconds wait);
    testing::AssertionResult wait_for(const std::string& stream, std::string_view text, int times);

    VTerm* vterm_;
    VTermScreen* screen_;
    int master_ = -1;
    pid_t child_ = -1;
    int report_ = -1;  // the job shell's reports, when the program runs as a job
    pid_t job_ = -1;
    std::string reports_;
    std::size_t reports_taken_ = 0;  // reports_ up to here were waited for
    bool closed_ = false;
    std::string output_;
    int input_ = -1;   // the test's end of the input pipe
    struct Pipe {
        int fd = -1;  // the test's end, until the pipe has ended
        std::string bytes;
    };
    Pipe pipes_[2];  // the program's standard output and error, when they are piped
};

// The records of a write log: the bytes of each write the program made to its standard output, in order.
std::vector<std::string> read_write_log(const std::string& path);

// Renders bytes on a fresh screen of the same size and returns its rows: for looking at a moment in the past.
std::vector<std::string> render(std::string_view bytes);

#endif
