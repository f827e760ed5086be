// The dialogue on a real terminal: the program runs on a pseudo-terminal, a person's keystrokes are typed into
// it, and libvterm renders what it writes. Each test checks the rendered screen: the text of every row, where
// the cursor waits, and the colours of the cells.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "dialogue_texts.h"
#include "process_state.h"
#include "signal_endings.h"
#include "terminal.h"

namespace {

const std::vector<std::string> blank_screen = rows_of({});

bool light_grey_on_black(const VTermScreenCell& cell) {
    return VTERM_COLOR_IS_INDEXED(&cell.fg) && cell.fg.indexed.idx == 7 && VTERM_COLOR_IS_INDEXED(&cell.bg) &&
           cell.bg.indexed.idx == 0;
}

// The terminal's own colours, as a `clear` leaves them: not any indexed colour, whatever its value.
bool default_colours(const VTermScreenCell& cell) {
    return VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) && VTERM_COLOR_IS_DEFAULT_BG(&cell.bg);
}

bool ends_with(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The output without the terminal's echo of a signal key at its end: the echo and the program's last bytes may
// reach the terminal in either order.
std::string without_echo(const std::string& out, const std::string& echo) {
    return !echo.empty() && ends_with(out, echo) ? out.substr(0, out.size() - echo.size()) : out;
}

int occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

const std::string own_colours = "\x1b[0m";
const std::string grey_on_black = "\x1b[0;37;40m";

class Screen : public testing::Test {
protected:
    Terminal terminal;

    void SetUp() override {
        terminal.start();
        ASSERT_TRUE(terminal.wait_for_output(prompt));
    }

    // Types a line as a person does, Enter included, and waits for the prompt to come back `prompts` times more.
    void answer(const std::string& keys, int prompts = 1) {
        const int before = count_prompts();
        terminal.type(keys + "\r");
        ASSERT_TRUE(terminal.wait_for_output(prompt, before + prompts));
    }

    int count_prompts() const {
        int n = 0;
        for (std::size_t at = terminal.output().find(prompt); at != std::string::npos;
             at = terminal.output().find(prompt, at + 1)) {
            ++n;
        }
        return n;
    }

    void expect_screen(const std::vector<std::string>& rows) {
        for (int r = 0; r < screen_rows; ++r) {
            EXPECT_EQ(terminal.row(r), rows[static_cast<std::size_t>(r)]) << "row " << r << " of\n"
                                                                          << terminal.screen();
        }
    }

    // The screen shows the text `above` and the menu below it, and the cursor waits right after the prompt's final
    // blank, on the row that shows the prompt.
    void expect_menu_below(const std::string& above) {
        expect_screen(menu_below(above));
        const VTermPos at = terminal.cursor();
        EXPECT_EQ(at.row, prompt_row_below(above)) << terminal.screen();
        EXPECT_EQ(at.col, static_cast<int>(prompt.size())) << terminal.screen();
    }

    // After a clear every cell is light grey on black, blank or written, whatever the screen showed before.
    void expect_all_light_grey_on_black() {
        int wrong = 0;
        for (int r = 0; r < screen_rows; ++r) {
            for (int c = 0; c < screen_columns; ++c) {
                if (!light_grey_on_black(terminal.cell(r, c)) && ++wrong <= 5) {
                    ADD_FAILURE() << "cell at row " << r << ", column " << c << " is not light grey on black";
                }
            }
        }
    }

    // The program ended on a screen as a `clear` leaves it: every cell blank in the terminal's own colours, the
    // cursor at the top-left corner.
    void expect_screen_left_as_found() {
        int wrong = 0;
        for (int r = 0; r < screen_rows; ++r) {
            for (int c = 0; c < screen_columns; ++c) {
                const VTermScreenCell cell = terminal.cell(r, c);
                const bool blank = cell.chars[0] == 0 || cell.chars[0] == ' ';
                if ((!blank || !default_colours(cell)) && ++wrong <= 5) {
                    ADD_FAILURE() << "cell at row " << r << ", column " << c
                                  << (blank ? " is not in the terminal's colours" : " is not blank");
                }
            }
        }
        EXPECT_EQ(terminal.cursor().row, 0);
        EXPECT_EQ(terminal.cursor().col, 0);
    }

    void expect_exit_status(int expected) {
        int status = 0;
        ASSERT_TRUE(terminal.wait_for_exit(status));
        ASSERT_TRUE(WIFEXITED(status)) << "wait status " << status;
        EXPECT_EQ(WEXITSTATUS(status), expected);
    }
};

TEST_F(Screen, FirstScreenIsTheMenuOnAClearedScreen) {
    expect_menu_below("");
    expect_all_light_grey_on_black();
    // Nothing before the first clear: no mode changes, no alternate screen.
    EXPECT_EQ(terminal.output().rfind(clear_screen, 0), 0u);
}

TEST_F(Screen, ValidLineShowsTheReportAboveTheMenu) {
    answer("112.345b");
    expect_menu_below(bristol_112);
    expect_all_light_grey_on_black();
}

TEST_F(Screen, InvalidLetterShowsItsErrorLine) {
    answer("112.345B");
    expect_menu_below(bad_letter);
    expect_all_light_grey_on_black();
}

TEST_F(Screen, SpeedErrorShowsItsErrorLine) {
    answer("0b");
    expect_menu_below(bad_speed);
}

TEST_F(Screen, BlankBeforeTheLetterTakesTwoCycles) {
    answer("112.345 b", 2);
    expect_menu_below(bristol_112);
}

TEST_F(Screen, ReportsFollowOneAnother) {
    answer("112.345b");
    answer("200i");
    expect_screen(menu_below(report("Indy/Brickyard", "200.000", "45.340")));
}

TEST_F(Screen, QuitShowsTheBannerThenLeavesTheScreenAsAClearDoes) {
    terminal.type("q\r");
    expect_exit_status(0);
    expect_screen_left_as_found();
    // The banner was on the screen: everything up to it renders as the banner alone on a cleared screen. After it
    // comes the last clear, in the terminal's own colours, and nothing else.
    const std::string& out = terminal.output();
    const std::size_t at = out.find(line_of(banner));
    ASSERT_NE(at, std::string::npos);
    const std::size_t end = at + banner.size() + 1;  // the newline is CR LF on a terminal
    EXPECT_EQ(render(out.substr(0, end)), rows_of({line_of(banner)}));
    EXPECT_EQ(out.substr(end), last_clear);
}

// On a screen the banner stays for a moment by the clock, however quickly the pause's million calls are done:
// from the moment it shows to the last clear.
TEST_F(Screen, BannerStaysForAMomentByTheClock) {
    terminal.type("q\r");
    ASSERT_TRUE(terminal.wait_for_output(line_of(banner)));
    const auto shown = std::chrono::steady_clock::now();
    ASSERT_TRUE(terminal.wait_for_output(last_clear));
    const std::chrono::duration<double> stayed = std::chrono::steady_clock::now() - shown;
    EXPECT_GE(stayed.count(), banner_shortest_seconds);
    EXPECT_LE(stayed.count(), banner_longest_seconds);
    expect_exit_status(0);
}

// The banner's moment is a wait, not a loop that reads the clock until it is over: from the banner's showing to
// the program's end, it sleeps a while, however slowly its calls run.
TEST_F(Screen, TheBannersMomentIsASleep) {
    terminal.type("q\r");
    ASSERT_TRUE(terminal.wait_for_output(line_of(banner)));
    SleepWatch watch(terminal.program());
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (char state;
         !watch.slept() && (state = watch.look()) != 'Z' && state != 0 && std::chrono::steady_clock::now() < end;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(watch.slept()) << "never asleep for a tenth of a second on end during the banner's moment";
    ASSERT_TRUE(terminal.wait_for_output(last_clear));
    expect_exit_status(0);
}

// The banner is written out before the pause begins, so that it is on the screen throughout; the last clear
// comes in a later write. What reaches the screen and when is seen in the program's own writes.
TEST(ScreenWrites, BannerIsOnTheScreenThroughoutThePause) {
    char path[] = "/tmp/korvane2-writes-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    {
        Terminal terminal;
        terminal.start({.write_log = path});
        ASSERT_TRUE(terminal.wait_for_output(prompt));
        terminal.type("q\r");
        int status = 0;
        ASSERT_TRUE(terminal.wait_for_exit(status));
    }
    const std::vector<std::string> writes = read_write_log(path);
    std::remove(path);
    ASSERT_GE(writes.size(), 3u);
    EXPECT_EQ(writes.back(), last_clear);
    const std::string& before_pause = writes[writes.size() - 2];
    EXPECT_TRUE(ends_with(before_pause, clear_screen + banner)) << before_pause;
}

TEST_F(Screen, EndOfInputAtThePromptQuitsAsQDoes) {
    answer("112.345b");
    terminal.type("\x04");  // Ctrl-D on an empty line
    expect_exit_status(0);
    expect_screen_left_as_found();
    const std::string& out = terminal.output();
    EXPECT_NE(out.find(line_of(banner)), std::string::npos);
    EXPECT_TRUE(ends_with(out, line_of(banner) + "\r\n" + last_clear)) << out.substr(out.size() - 80);
}

TEST_F(Screen, LastLineWithoutEnterIsAnsweredBeforeTheEnd) {
    terminal.type("112.345b\x04");  // Ctrl-D after text sends the text without a newline
    ASSERT_TRUE(terminal.wait_for_output(line_of(bristol_112)));
    terminal.type("\x04");
    expect_exit_status(0);
}

// A signal that ends the program gives the terminal its own colours back, then ends it as the signal does by
// default: no quit sequence, no banner, no final clear.
class SignalsEndIt : public Screen, public testing::WithParamInterface<Ending> {
protected:
    // Ends the program as the row says, and waits for its end.
    testing::AssertionResult end_by(const Ending& e, int& status) {
        if (e.sent != 0) {
            kill(terminal.program(), e.sent);
        } else {
            terminal.type(e.keys);
        }
        return terminal.wait_for_exit(status);
    }
};

TEST_P(SignalsEndIt, InTheTerminalsOwnColours) {
    const Ending& e = GetParam();
    int status = 0;
    ASSERT_TRUE(end_by(e, status));
    ASSERT_TRUE(WIFSIGNALED(status)) << "wait status " << status;
    EXPECT_EQ(WTERMSIG(status), e.signal);
    EXPECT_TRUE(ends_with(without_echo(terminal.output(), e.echo), own_colours));
    EXPECT_EQ(terminal.output().find(line_of(banner)), std::string::npos);
    std::vector<std::string> rows = menu_below("");  // no final clear: the menu stays, with the terminal's echo
    if (*e.echo != '\0') rows[menu_prompt_row] = prompt + e.echo;
    expect_screen(rows);
}

INSTANTIATE_TEST_SUITE_P(Screen, SignalsEndIt, testing::ValuesIn(signal_endings), ending_name);

// The same signals while the banner stays on the screen, once the pause's calls are done and the program waits
// out the banner's moment: the program ends at once, by the signal, in the terminal's own colours, with no last
// clear.
class SignalsEndTheBanner : public SignalsEndIt {};

TEST_P(SignalsEndTheBanner, AtOnceInTheTerminalsOwnColours) {
    const Ending& e = GetParam();
    terminal.type("q\r");
    ASSERT_TRUE(terminal.wait_for_output(line_of(banner)));
    std::this_thread::sleep_for(std::chrono::milliseconds(250));  // the calls take a hundredth of that
    const auto sent = std::chrono::steady_clock::now();
    int status = 0;
    ASSERT_TRUE(end_by(e, status));
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - sent;
    ASSERT_TRUE(WIFSIGNALED(status)) << "wait status " << status;
    EXPECT_EQ(WTERMSIG(status), e.signal);
    EXPECT_LT(took.count(), interruption_longest_seconds);
    EXPECT_TRUE(ends_with(without_echo(terminal.output(), e.echo), own_colours));
    EXPECT_EQ(terminal.output().find(last_clear), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Screen, SignalsEndTheBanner, testing::ValuesIn(signal_endings), ending_name);

// A signal that was ignored when the program started stays ignored, as nohup expects.
TEST(ScreenSignals, IgnoredInterruptStaysIgnored) {
    Terminal terminal;
    terminal.start({.ignored_signal = SIGINT});
    ASSERT_TRUE(terminal.wait_for_output(prompt));
    terminal.type("\x03");
    terminal.type("112.345b\r");
    ASSERT_TRUE(terminal.wait_for_output(prompt, 2));
    EXPECT_EQ(terminal.row(0), line_of(bristol_112)) << terminal.screen();
    terminal.type("q\r");
    int status = 0;
    ASSERT_TRUE(terminal.wait_for_exit(status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
}

// Ctrl-Z stops the program with the terminal in its own colours; continued, the program takes up its grey on
// black again and carries on with the dialogue. Under a shell with job control, as a user runs it.
// Ctrl-Z, then `fg`: the program stops with the terminal in its own colours, and takes up its grey on black again,
// writing nothing else.
void stop_and_continue(Terminal& terminal) {
    terminal.type("\x1a");
    ASSERT_TRUE(terminal.wait_for_job("stopped " + std::to_string(SIGTSTP)));
    EXPECT_TRUE(ends_with(without_echo(terminal.output(), "^Z"), own_colours));
    const std::size_t before = terminal.output().size();
    const int greys = occurrences(terminal.output(), grey_on_black);
    terminal.foreground();
    ASSERT_TRUE(terminal.wait_for_job("continued"));
    ASSERT_TRUE(terminal.wait_for_output(grey_on_black, greys + 1));
    EXPECT_EQ(terminal.output().substr(before), grey_on_black);
}

TEST(ScreenSignals, CtrlZStopsInTheTerminalsColoursAndContinuesInTheProgramsOwn) {
    Terminal terminal;
    terminal.start({.as_job = true});
    ASSERT_TRUE(terminal.wait_for_output(prompt));
    ASSERT_NO_FATAL_FAILURE(stop_and_continue(terminal));

    terminal.type("112.345b\r");
    ASSERT_TRUE(terminal.wait_for_output(prompt, 2));
    EXPECT_EQ(terminal.row(0), line_of(bristol_112)) << terminal.screen();
    EXPECT_TRUE(light_grey_on_black(terminal.cell(0, 10)));
    terminal.type("q\r");
    ASSERT_TRUE(terminal.wait_for_job("exited 0"));
}

// The same checks of the screen for a program started otherwise: each test starts it as it says.
class ScreenStartedOtherwise : public Screen {
protected:
    void SetUp() override {}
};

// The end of the input stays ended. A number cut short by Ctrl-D leaves the read waiting for the rest; the next
// Ctrl-D, on the empty line, ends the input there, and the program with it: no read may wait for a third.
TEST_F(Screen, NumberCutShortByTheEndOfInputEndsTheProgram) {
    terminal.type("112.345\x04");
    ASSERT_TRUE(terminal.wait_for_output("112.345"));  // the echo: the program has the number's first part
    terminal.type("\x04");
    expect_exit_status(0);
    expect_screen_left_as_found();
    EXPECT_NE(terminal.output().find(line_of(banner)), std::string::npos);
}

// Every Ctrl-Z gives the terminal its own colours back before the program stops, and every `fg` takes the
// program's grey on black up again: the handler is there for the second stop as for the first.
TEST_F(ScreenStartedOtherwise, EveryCtrlZStopsInTheTerminalsColoursAndEveryFgResumesInGrey) {
    terminal.start({.as_job = true});
    ASSERT_TRUE(terminal.wait_for_output(prompt));
    for (int stop = 1; stop <= 2; ++stop) {
        SCOPED_TRACE("stop " + std::to_string(stop));
        ASSERT_NO_FATAL_FAILURE(stop_and_continue(terminal));
    }
    answer("112.345b");
    expect_menu_below(bristol_112);
    expect_all_light_grey_on_black();
    terminal.type("q\r");
    ASSERT_TRUE(terminal.wait_for_job("exited 0"));
}

// Started in the background, the program is stopped by the terminal when it reads (SIGTTIN), or under
// `stty tostop` already when it first writes (SIGTTOU). It gives the terminal its own colours back as Ctrl-Z does,
// and `fg` resumes it in grey on black, where the dialogue goes on.
struct BackgroundStop {
    const char* name;
    bool tostop;
    int signal;
};

void PrintTo(const BackgroundStop& b, std::ostream* os) { *os << b.name; }

class StartedInTheBackground : public ScreenStartedOtherwise, public testing::WithParamInterface<BackgroundStop> {};

TEST_P(StartedInTheBackground, StopsInTheTerminalsColoursAndFgResumesInGrey) {
    terminal.start({.as_job = true, .in_background = true, .tostop = GetParam().tostop});
    ASSERT_TRUE(terminal.wait_for_job("stopped " + std::to_string(GetParam().signal)));
    EXPECT_TRUE(ends_with(terminal.output(), own_colours)) << terminal.output();
    const int greys = occurrences(terminal.output(), grey_on_black);
    terminal.foreground();
    ASSERT_TRUE(terminal.wait_for_job("continued"));
    ASSERT_TRUE(terminal.wait_for_output(grey_on_black, greys + 1));
    ASSERT_TRUE(terminal.wait_for_output(prompt));
    answer("112.345b");
    expect_menu_below(bristol_112);
    expect_all_light_grey_on_black();
    terminal.type("q\r");
    ASSERT_TRUE(terminal.wait_for_job("exited 0"));
}

// Ctrl-Z, then `bg` on a terminal under `stty tostop`: continued in the background, the program puts its grey back
// (which the terminal lets through to a stop handler), goes back to its read, and is stopped there by SIGTTIN,
// in the terminal's colours again, not by SIGTTOU half-way through its colours. The handler a stop puts back
// does the same at the next Ctrl-Z.
TEST_F(ScreenStartedOtherwise, CtrlZThenBgUnderTostopStopsAgainAtTheRead) {
    terminal.start({.as_job = true, .tostop = true});
    ASSERT_TRUE(terminal.wait_for_output(prompt));
    for (int stop = 1; stop <= 2; ++stop) {
        terminal.type("\x1a");
        ASSERT_TRUE(terminal.wait_for_job("stopped " + std::to_string(SIGTSTP)));
        kill(terminal.program(), SIGCONT);  // the shell may see it stopped again before it sees it continued
        ASSERT_TRUE(terminal.wait_for_job("stopped " + std::to_string(SIGTTIN)));
        EXPECT_TRUE(ends_with(without_echo(terminal.output(), "^Z"), grey_on_black + own_colours));
        terminal.foreground();
        ASSERT_TRUE(terminal.wait_for_job("continued"));
        answer("112.345b");
    }
    expect_menu_below(bristol_112);
    expect_all_light_grey_on_black();
    terminal.type("q\r");
    ASSERT_TRUE(terminal.wait_for_job("exited 0"));
}

INSTANTIATE_TEST_SUITE_P(Screen, StartedInTheBackground,
                         testing::Values(BackgroundStop{"reading", false, SIGTTIN},
                                         BackgroundStop{"writing_under_tostop", true, SIGTTOU}),
                         [](const testing::TestParamInfo<BackgroundStop>& info) {
                             return std::string(info.param.name);
                         });

// A signal that ends the program reaches a job in the background too, from a shell's `kill %1` or a closed
// terminal: a job running there (put there while it waits for input), or one the terminal stopped at its first
// read or, under `stty tostop`, at its first write, which the shell's kill continues (SIGCONT) after the signal.
// Under tostop the terminal stops a job in the background that writes, and that must not keep the colours from
// it: the job ends by the signal, and all it writes from the signal on is the terminal's own colours.
using BackgroundEnding = std::tuple<int, bool, bool>;  // the signal; under tostop; stopped when it comes

class EndedInTheBackground : public ScreenStartedOtherwise, public testing::WithParamInterface<BackgroundEnding> {};

TEST_P(EndedInTheBackground, EndsByTheSignalInTheTerminalsColours) {
    const auto [signal_number, tostop, stopped] = GetParam();
    terminal.start({.as_job = true, .in_background = stopped, .tostop = tostop});
    if (stopped) {
        ASSERT_TRUE(terminal.wait_for_job("stopped " + std::to_string(tostop ? SIGTTOU : SIGTTIN)));
    } else {
        ASSERT_TRUE(terminal.wait_for_output(prompt));
        ASSERT_TRUE(terminal.put_in_background_running());
    }
    const std::size_t before = terminal.output().size();
    kill(-terminal.program(), signal_number);
    if (stopped) kill(-terminal.program(), SIGCONT);
    ASSERT_TRUE(terminal.wait_for_job("killed " + std::to_string(signal_number)));
    expect_exit_status(0);  // the job shell's, once it has seen the job end: all the job wrote is rendered
    EXPECT_EQ(terminal.output().substr(before), own_colours);
}

INSTANTIATE_TEST_SUITE_P(Screen, EndedInTheBackground,
                         testing::Combine(testing::Values(SIGTERM, SIGHUP, SIGINT, SIGQUIT), testing::Bool(),
                                          testing::Bool()),
                         [](const testing::TestParamInfo<BackgroundEnding>& info) {
                             return std::string("SIG") + sigabbrev_np(std::get<0>(info.param)) +
                                    (std::get<2>(info.param) ? "_stopped" : "_running") +
                                    (std::get<1>(info.param) ? "_under_tostop" : "");
                         });

// Whether there is a screen is for the standard output to say, whatever the input is: on a terminal the output
// is cleared and coloured though the input comes from a pipe; into a pipe it goes without a single escape
// sequence though the input is typed on a terminal.
TEST_F(ScreenStartedOtherwise, OutputOnATerminalIsClearedAndColouredWhateverTheInput) {
    terminal.start({.input_piped = true});
    ASSERT_TRUE(terminal.wait_for_output(prompt));
    expect_menu_below("");
    expect_all_light_grey_on_black();
    terminal.send("112.345b\n");
    ASSERT_TRUE(terminal.wait_for_output(prompt, 2));
    expect_menu_below(bristol_112);
    expect_all_light_grey_on_black();
    terminal.end_input();
    expect_exit_status(0);
    expect_screen_left_as_found();
}

TEST_F(ScreenStartedOtherwise, OutputIntoAPipeHasNoEscapeSequenceWhateverTheInput) {
    terminal.start({.output_piped = true});
    ASSERT_TRUE(terminal.wait_for_piped_output(prompt));
    terminal.type("112.345b\r");
    ASSERT_TRUE(terminal.wait_for_piped_output(prompt, 2));
    terminal.type("q\r");
    expect_exit_status(0);
    EXPECT_EQ(terminal.piped_output(), dialogue({bristol_112}, true));
}

// A terminal left non-blocking (O_NONBLOCK on its open file, which the standard input and output share) by a
// program before: the reads find no key yet, and the program waits for one instead of failing.
TEST_F(ScreenStartedOtherwise, TerminalLeftNonBlockingIsWaitedFor) {
    terminal.start({.nonblocking = true});
    ASSERT_TRUE(terminal.wait_for_output(prompt));
    answer("112.345b");
    expect_menu_below(bristol_112);
    terminal.type("q\r");
    expect_exit_status(0);
    expect_screen_left_as_found();
}

// Giving back what was read ahead is for the input to decide: a file gives it back to its next reader though the
// output is a terminal. The test shares the open file, and so its offset, with the program.
TEST_F(ScreenStartedOtherwise, InputFileIsGivenBackWhateverTheOutput) {
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    const std::string input = "112.345b\nq\nfor the next reader\n";
    ASSERT_EQ(std::fwrite(input.data(), 1, input.size(), file), input.size());
    ASSERT_EQ(std::fflush(file), 0);
    ASSERT_EQ(lseek(fileno(file), 0, SEEK_SET), 0);
    terminal.start({.input_fd = fileno(file)});
    expect_exit_status(0);
    char rest[64];
    const ssize_t n = read(fileno(file), rest, sizeof rest);
    EXPECT_EQ(std::string(rest, static_cast<std::size_t>(std::max<ssize_t>(n, 0))), "\nfor the next reader\n");
    std::fclose(file);
}

// The terminal's colours go to the standard output, which the terminal is, not to the standard error: with the
// error stream in a pipe, a signal's colours reach the terminal and the pipe stays empty.
TEST_F(ScreenStartedOtherwise, ColoursGoToTheOutputNotTheErrorStream) {
    terminal.start({.as_job = true, .error_piped = true});
    ASSERT_TRUE(terminal.wait_for_output(prompt));
    terminal.type("\x1a");  // the stop's colours, and the program's own again when it goes on
    ASSERT_TRUE(terminal.wait_for_job("stopped " + std::to_string(SIGTSTP)));
    const int greys = occurrences(terminal.output(), grey_on_black);
    terminal.foreground();
    ASSERT_TRUE(terminal.wait_for_job("continued"));
    ASSERT_TRUE(terminal.wait_for_output(grey_on_black, greys + 1));
    kill(terminal.program(), SIGTERM);
    ASSERT_TRUE(terminal.wait_for_job("killed " + std::to_string(SIGTERM)));
    expect_exit_status(0);  // the job shell's, once it has seen the job end: all the job wrote is rendered
    std::string written = terminal.output();  // the terminal's echo of Ctrl-Z may come before or after
    if (const std::size_t echo = written.rfind("^Z"); echo != std::string::npos) written.erase(echo, 2);
    EXPECT_TRUE(ends_with(written, own_colours + grey_on_black + own_colours)) << written;
    EXPECT_EQ(terminal.piped_error(), "");
}

// The signal handlers are the screen's too: a run whose output is a pipe takes no signal, and SIGTERM leaves in
// the pipe the dialogue's text and nothing else.
TEST_F(ScreenStartedOtherwise, PipedRunEndedBySigtermLeavesOnlyTheDialogue) {
    terminal.start({.input_piped = true, .output_piped = true});
    ASSERT_TRUE(terminal.wait_for_piped_output(prompt));
    kill(terminal.program(), SIGTERM);
    int status = 0;
    ASSERT_TRUE(terminal.wait_for_exit(status));
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "wait status " << status;
    EXPECT_EQ(terminal.piped_output(), menu);
}

// A read or a write that fails while the output is a terminal: the terminal's own colours come back first, then
// the message on the standard error (the same terminal), and the status is 1.
struct TerminalFailure {
    const char* name;
    Terminal::Start start;
    const char* keys;  // typed once the menu is shown
    const char* message;
};

void PrintTo(const TerminalFailure& f, std::ostream* os) { *os << f.name; }

class FailureOnATerminal : public ScreenStartedOtherwise, public testing::WithParamInterface<TerminalFailure> {};

TEST_P(FailureOnATerminal, GivesTheColoursBackBeforeTheMessage) {
    terminal.start(GetParam().start);
    ASSERT_TRUE(terminal.wait_for_output(prompt));
    terminal.type(GetParam().keys);
    expect_exit_status(1);
    const std::string end = own_colours + GetParam().message + "\r\n";
    EXPECT_TRUE(ends_with(terminal.output(), end)) << terminal.output().substr(terminal.output().size() - 100);
    EXPECT_EQ(occurrences(terminal.output(), "korvane2:"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Screen, FailureOnATerminal,
    testing::Values(
        TerminalFailure{"read", {.input_path = "/"}, "", "korvane2: cannot read the standard input: Is a directory"},
        // The menu is the first write, the answer to the line the second.
        TerminalFailure{"write",
                        {.failing_write = 2},
                        "112.345b\r",
                        "korvane2: cannot write the standard output: Input/output error"}),
    [](const testing::TestParamInfo<TerminalFailure>& info) { return std::string(info.param.name); });

}  // namespace
