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

inline constexpr int screen_rows = 25;
inline constexpr int screen_columns = 80;

class Terminal {
public:
    // The emulated screen starts dirty, in colours the program must paint over: white on blue, with text.
    Terminal();
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    void start();
    void type(std::string_view keys);

    // Waits until the program's output holds text at least `times` times.
    testing::AssertionResult wait_for_output(std::string_view text, int times = 1);
    // Waits until the program has ended and its output is all rendered; stores its wait status.
    testing::AssertionResult wait_for_exit(int& status);

    std::string row(int r) const;  // the row's text, trailing blanks dropped
    VTermPos cursor() const;
    VTermScreenCell cell(int r, int c) const;
    std::string screen() const;                            // every row, for failure messages
    const std::string& output() const { return output_; }  // every byte the program wrote

private:
    bool pump(std::chrono::milliseconds wait);  // renders what arrived; false once the program's side closed

    VTerm* vterm_;
    VTermScreen* screen_;
    int master_ = -1;
    pid_t child_ = -1;
    bool closed_ = false;
    std::string output_;
};

// Renders bytes on a fresh screen of the same size and returns its rows: for looking at a moment in the past.
std::vector<std::string> render(std::string_view bytes);

#endif
