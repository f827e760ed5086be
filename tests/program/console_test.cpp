// The console's calls themselves, in a child process whose standard output is a pipe or a terminal: what the
// console promises but the program never asks of it, such as "%%", the counts the calls return, and a clear
// done before the program waits.

#include "console.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cfloat>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "dialogue_texts.h"

namespace {

// Where the child's standard streams go: its input comes from a pipe that holds `input` and then ends; its
// output goes to a pipe, or to a terminal (a pseudo-terminal), where the console draws a screen.
struct Surroundings {
    std::string input{};
    bool terminal = false;
};

// What the calls print, run in a child that ends with console_exit. The wait for it has a deadline and what it
// prints a cap.
std::string printed(const std::function<void()>& calls, const Surroundings& around = {}) {
    int out[2], in[2];
    const bool opened = around.terminal ? openpty(&out[0], &out[1], nullptr, nullptr, nullptr) == 0 : pipe(out) == 0;
    if (!opened || pipe(in) != 0) return "no pipe or terminal";
    // Written whole before the child starts: the input is far less than a pipe holds.
    const bool sent = write(in[1], around.input.data(), around.input.size()) == static_cast<ssize_t>(around.input.size());
    close(in[1]);
    if (!sent) return "input not sent";
    std::fflush(nullptr);  // the child's exit flushes the C streams: nothing of the test's may be left in them
    const pid_t child = fork();
    if (child == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        close(in[0]);
        close(out[0]);
        close(out[1]);
        calls();
        console_exit(0);
    }
    close(in[0]);
    close(out[1]);
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        if (std::chrono::steady_clock::now() > deadline || text.size() > (1 << 20)) {
            kill(child, SIGKILL);
            ADD_FAILURE() << "the calls did not end within 20 s, or printed more than 1 MiB";
            break;
        }
        pollfd ready{out[0], POLLIN, 0};
        if (poll(&ready, 1, 100) <= 0) continue;
        char buffer[4096];
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;  // the end of the pipe, or EIO once the terminal's other side has closed
        text.append(buffer, static_cast<std::size_t>(n));
    }
    close(out[0]);
    waitpid(child, nullptr, 0);
    return text;
}

TEST(ConsolePrintf, PercentPercentPrintsOnePercent) {
    EXPECT_EQ(printed([] { console_printf("100%% sure\n"); }), "100% sure\n");
    EXPECT_EQ(printed([] { console_printf("%s: %.3f%%\n", "done", 99.5); }), "done: 99.500%\n");
}

TEST(ConsolePrintf, ReturnsTheNumberOfCharactersPrinted) {
    EXPECT_EQ(printed([] {
                  const int plain = console_printf("lap\n");
                  const int empty = console_printf("");
                  const int formatted = console_printf("%s %.3f\n", "Bristol", 17.9874);
                  const int percent = console_printf("%%");
                  const std::string counts = std::to_string(plain) + " " + std::to_string(empty) + " " +
                                             std::to_string(formatted) + " " + std::to_string(percent);
                  console_printf("%s", counts.c_str());
              }),
              "lap\nBristol 17.987\n%4 0 15 1");
}

TEST(ConsolePrintf, PrintsTheLongestNumberWhole) {
    // The program prints floats, but %.3f takes any double: the longest text, 314 characters, prints whole.
    EXPECT_EQ(printed([] { console_printf("%.3f|%.3f|", -DBL_MAX, 0x1p-1074); }),
              "-1797693134862316" + std::string(293, '0') + ".000|0.000|");
}

TEST(ConsolePrintf, CountsTheSameOnEveryPath) {
    // With a clear pending, or with too little room left in the buffer, a call takes the slow way, and still
    // returns what it printed.
    // The 12 bytes before it and the long text leave 4 bytes of the 64 KiB buffer for the 9 of the last text.
    const std::string long_text(65520, 'x');
    const std::string out = printed([&] {
        console_clear();
        const int plain = console_printf("lap\n");
        console_clear();
        const int percent = console_printf("%%");
        console_clear();
        const int formatted = console_printf("%s", "Bristol");
        const int whole_buffer = console_printf("%s", long_text.c_str());
        const int past_the_buffer = console_printf("lap time\n");
        console_printf("%s", (std::to_string(plain) + " " + std::to_string(percent) + " " + std::to_string(formatted) +
                              " " + std::to_string(whole_buffer) + " " + std::to_string(past_the_buffer))
                                 .c_str());
    });
    EXPECT_TRUE(out == "lap\n%Bristol" + long_text + "lap time\n4 1 7 65520 9") << out.size() << " bytes";
}

// console_scanf returns the number of values it stored, or EOF when the input ended before the first conversion
// could be done: a text that is no number is 0, not EOF, and a number that the end of the input follows is 1.
struct Scan {
    const char* input;
    std::vector<const char*> formats;  // "%f", "%c" or "%f%c", one call each
    const char* results;               // each call's count, then the float and the character it stored
};

TEST(ConsoleScanf, CountsWhatItStoredOrEofWhenTheInputEndedFirst) {
    const Scan cases[] = {
        {"", {"%f"}, "-1 -1.000 ?;"},
        {" \n\t", {"%f"}, "-1 -1.000 ?;"},  // white space, then the end: nothing converted
        {"", {"%c"}, "-1 -1.000 ?;"},
        {"b", {"%f", "%c"}, "0 -1.000 ?;1 -1.000 b;"},  // no number: b stays for the next read
        {"-", {"%f", "%c"}, "0 -1.000 ?;-1 -1.000 ?;"},   // a sign and the end: no number, but not the end yet
        {"1e", {"%f", "%c"}, "1 1.000 ?;-1 -1.000 ?;"},
        {"5", {"%f%c"}, "1 5.000 ?;"},                      // the end after the first value: 1, not EOF
        {"5b", {"%f%c"}, "2 5.000 b;"},
        {"b", {"%f%c", "%c"}, "0 -1.000 ?;1 -1.000 b;"},  // the first failure ends the call
        {" 5 ", {"%f%c", "%f"}, "2 5.000  ;-1 -1.000 ?;"},
    };
    for (const Scan& c : cases) {
        SCOPED_TRACE(std::string("input \"") + c.input + "\"");
        const std::string out = printed(
            [&] {
                for (const std::string format : c.formats) {
                    float number = -1.0f;
                    char letter = '?';
                    const int count = format == "%f"   ? console_scanf("%f", &number)
                                      : format == "%c" ? console_scanf("%c", &letter)
                                                       : console_scanf("%f%c", &number, &letter);
                    const char stored[2] = {letter, '\0'};
                    console_printf("%s %.3f %s;", std::to_string(count).c_str(), static_cast<double>(number), stored);
                }
            },
            {.input = c.input});
        EXPECT_EQ(out, c.results);
    }
}

// A clear still pending when the program waits, for input or while it marks time with the empty text, is done
// first, so that the screen is clear while it waits. Written directly after the call, "|" shows where it returned.
TEST(ConsoleClear, PendingClearIsDoneBeforeTheProgramWaits) {
    const auto mark = [] { EXPECT_EQ(write(1, "|", 1), 1); };
    EXPECT_EQ(printed(
                  [&] {
                      console_clear();
                      char letter;
                      console_scanf("%c", &letter);
                      mark();
                  },
                  {.input = "x", .terminal = true}),
              clear_screen + "|");
    EXPECT_EQ(printed(
                  [&] {
                      console_clear();
                      console_printf("");
                      mark();
                  },
                  {.terminal = true}),
              clear_screen + "|");
}

}  // namespace
