// The console's output calls themselves, in a child process whose standard output is a pipe: what the program
// never prints but the console promises, such as "%%".

#include "console.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

namespace {

// What the calls print, run in a child that ends with console_exit.
std::string printed(const std::function<void()>& calls) {
    int out[2];
    if (pipe(out) != 0) return "pipe failed";
    std::fflush(nullptr);  // the child's exit flushes the C streams: nothing of the test's may be left in them
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        calls();
        console_exit(0);
    }
    close(out[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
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

}  // namespace
