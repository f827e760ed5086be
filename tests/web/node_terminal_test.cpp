// `node korvane2.js` with a terminal as its output clears the screen as the POSIX program does: the same escape
// sequences, grey on black for every clear but the last, which is in the terminal's own colours; and a signal that
// ends it gives the terminal its own colours back first. (With pipes,
// the shared dialogue tables show that it writes no clears at all; with one stream a terminal and the other a
// pipe, the output decides.)

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "dialogue_texts.h"
#include "process_state.h"
#include "signal_endings.h"

namespace {

struct TerminalRun {
    std::string out;
    int status = -1;                       // the exit status, or -1
    int signal = 0;                        // the signal that ended it, or 0
    bool slept_during_the_banner = false;  // asleep a while from the banner's showing to the end (SleepWatch)
};

// Which of the program's standard input and output is the pseudo-terminal; the other one is then a pipe.
enum class OnTheTerminal { both, input, output };

// Runs the program on a pseudo-terminal, types the input once the first prompt is there, and collects everything
// it writes until it ends, with a deadline and a cap. With one stream on a pipe instead, the input is sent at
// once, into the pipe or typed, and the output is collected from wherever it goes. With a signal, the signal is
// sent once the first prompt is there.
TerminalRun run_on_terminal(const std::string& input, OnTheTerminal streams = OnTheTerminal::both,
                            int signal_number = 0) {
    TerminalRun run;
    int terminal = -1;
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) {
        ADD_FAILURE() << "pipe failed";
        return run;
    }
    winsize size{25, 80, 0, 0};
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, &size);
    if (pid < 0) {
        ADD_FAILURE() << "forkpty failed";
        return run;
    }
    if (pid == 0) {
        const rlimit no_core{0, 0};  // SIGQUIT dumps no core into the build folder
        setrlimit(RLIMIT_CORE, &no_core);
        if (streams == OnTheTerminal::input) dup2(pipe_ends[1], 1);
        if (streams == OnTheTerminal::output) dup2(pipe_ends[0], 0);
        close(pipe_ends[0]);
        close(pipe_ends[1]);
        execl(KORVANE2_RUNNER, KORVANE2_RUNNER, KORVANE2_PATH, static_cast<char*>(nullptr));
        _exit(127);
    }
    int output = terminal;
    if (streams == OnTheTerminal::both) {
        close(pipe_ends[0]);
        close(pipe_ends[1]);
    } else {
        const int to = streams == OnTheTerminal::input ? terminal : pipe_ends[1];
        if (write(to, input.data(), input.size()) != static_cast<ssize_t>(input.size())) ADD_FAILURE() << "typing";
        if (streams == OnTheTerminal::input) {
            close(pipe_ends[1]);
            output = pipe_ends[0];
        } else {
            close(pipe_ends[0]);
            close(pipe_ends[1]);
        }
    }
    bool typed = streams != OnTheTerminal::both && signal_number == 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    SleepWatch watch(pid);
    for (;;) {
        if (std::chrono::steady_clock::now() > end || run.out.size() > (1 << 20)) {
            kill(pid, SIGKILL);
            ADD_FAILURE() << "no end within the deadline or the cap, after " << run.out.size() << " bytes";
            break;
        }
        const bool banner_shown = run.out.find(line_of(banner)) != std::string::npos;
        if (banner_shown) {
            watch.look();
            run.slept_during_the_banner = watch.slept();
        }
        pollfd ready{output, POLLIN, 0};
        if (poll(&ready, 1, banner_shown ? 5 : 100) <= 0) continue;
        char buffer[65536];
        const ssize_t n = read(output, buffer, sizeof buffer);
        if (n <= 0) break;  // EIO or the pipe's end: the program has ended and closed its output
        run.out.append(buffer, static_cast<std::size_t>(n));
        if (!typed && run.out.size() >= prompt.size() && run.out.ends_with(prompt)) {
            typed = true;
            if (signal_number != 0) {
                kill(pid, signal_number);
            } else if (write(terminal, input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
                ADD_FAILURE() << "typing";
            }
        }
    }
    if (output != terminal) close(output);
    close(terminal);
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return run;
}

// The terminal's echo of the typed line and its line end.
std::string echo(const std::string& line) { return line + "\r\n"; }

// What the program writes reaches the terminal with each newline as CR LF.
std::string on_terminal(const std::string& text) {
    std::string out;
    for (const char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

TEST(NodeOnATerminal, ClearsAsThePosixProgramDoes) {
    // Both lines are typed at the first prompt, and the terminal echoes them at once, before the program reads.
    const TerminalRun run = run_on_terminal("112.345b\nq\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.slept_during_the_banner) << "the banner's moment is a wait, not a loop that reads the clock";
    EXPECT_EQ(run.out, on_terminal(clear_screen + menu) + echo("112.345b") + echo("q") +
                           on_terminal(after_letter + clear_screen + bristol_112 + menu + after_letter + clear_screen +
                                       banner + last_clear));
}

// Whether there is a screen is asked of the output alone: typed on a terminal into a pipe, the transcript has no
// clear; piped into a terminal, every clear is there.
TEST(NodeOnATerminal, TheOutputDecidesWhetherThereIsAScreen) {
    const TerminalRun typed = run_on_terminal("112.345b\nq\n", OnTheTerminal::input);
    EXPECT_EQ(typed.status, 0);
    EXPECT_EQ(typed.out, dialogue({bristol_112}, true));
    const TerminalRun piped = run_on_terminal("112.345b\nq\n", OnTheTerminal::output);
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.out, on_terminal(clear_screen + menu + after_letter + clear_screen + bristol_112 + menu +
                                     after_letter + clear_screen + banner + last_clear));
}

// A signal that ends the program ends node by that signal, with the terminal's own colours given back first and
// nothing else after the menu: no quit sequence, no banner, no last clear. The terminal's echo of a signal key
// and the program's last bytes may come in either order.
class SignalsEndIt : public testing::TestWithParam<Ending> {};

TEST_P(SignalsEndIt, InTheTerminalsOwnColours) {
    const Ending& e = GetParam();
    const TerminalRun run = run_on_terminal(e.keys, OnTheTerminal::both, e.sent);
    EXPECT_EQ(run.signal, e.signal) << "exit status " << run.status;
    std::string out = run.out;
    const std::string first = on_terminal(clear_screen + menu);
    const std::size_t echoed = out.find(e.echo, first.size());
    if (*e.echo != '\0' && echoed != std::string::npos) out.erase(echoed, std::string(e.echo).size());
    EXPECT_EQ(out, first + "\x1b[0m") << run.out;
}

INSTANTIATE_TEST_SUITE_P(NodeOnATerminal, SignalsEndIt, testing::ValuesIn(signal_endings), ending_name);

// The handlers are the terminal's: with its output in a pipe, node takes no signal, and SIGTERM leaves in the pipe
// the dialogue's text and nothing else.
TEST(NodeWithItsOutputPiped, EndedBySigtermLeavesOnlyTheDialogue) {
    const TerminalRun run = run_on_terminal("", OnTheTerminal::input, SIGTERM);
    EXPECT_EQ(run.signal, SIGTERM) << "exit status " << run.status;
    EXPECT_EQ(run.out, menu);
}

}  // namespace
