// The console's core on a platform of the test's own, whose lines end in CR LF, with buffers as small as DOS's
// (its build sets both): what the platform reports up, and what the core makes of it. Built with every array index
// checked, so that a piece that runs one byte past the core's room for it stops the test, though what is written would
// look right.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "console.h"
#include "console_platform.h"
#include "dialogue_texts.h"

namespace {

// What the test's platform does and has been given.
std::string written;
const char* write_failure = nullptr;
platform::Read next_read{};
// The pause: how it goes by the clock, the clock (which each wait moves on by at most `step`), and the moment the
// user interrupts. The clears and the waits are told on the standard error, in order, for the death tests.
platform::PauseTiming timing = platform::PauseTiming::screen;
std::uint32_t now = 0;
std::uint32_t step = ~0U;
std::uint32_t interrupt_at = ~0U;

void tell(const std::string& text) { std::fputs(text.c_str(), stderr); }

// The line a failure ended the process with, thrown out of end_on_failure to the test.
struct Ended {
    std::string line;
};

std::string with_cr_lf(const std::string& text) {
    std::string lines;
    for (const char c : text) lines += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return lines;
}

}  // namespace

namespace platform {
const char* write_output(const char* bytes, std::size_t length) {
    if (write_failure != nullptr) return write_failure;
    written.append(bytes, length);
    return nullptr;
}
Read read_input(char*, std::size_t) { return next_read; }
void clear_screen(bool last) { tell(last ? "last clear;" : "clear;"); }
void show_output() {}
PauseTiming pause_timing() { return timing; }
std::uint32_t clock_now() { return now; }
void wait_for(std::uint32_t units) {
    tell("wait " + std::to_string(units) + ";");
    now += units < step ? units : step;
}
bool interrupted() { return now >= interrupt_at; }
void finish(std::size_t) {}
void end_on_failure(const char* line, std::size_t length) { throw Ended{std::string(line, length)}; }
}  // namespace platform

static_assert(platform::lines_end_in_cr_lf);

// A newline at every place of a piece: newlines alone, after an odd or an even number of other characters, and
// in a line of every length up to a piece and a half.
TEST(CrLfCore, EveryNewlineGoesOutAsCrLfWhereverItFalls) {
    std::vector<std::string> texts;
    for (const std::size_t lead : {0, 1, 2, 3}) texts.push_back(std::string(lead, 'x') + std::string(3000, '\n'));
    std::string lines;
    for (std::size_t length = 0; length < 1536; length += 7) lines += std::string(length, 'y') + '\n';
    texts.push_back(lines);
    for (const std::string& text : texts) {
        written.clear();
        console_printf("%s", text.c_str());
        core::flush();
        EXPECT_EQ(written, with_cr_lf(text)) << "a text of " << text.size() << " characters";
    }
}

// A platform says why a read or a write failed; the core says what failed, and cuts a reason longer than its
// message's room (a Windows system message can be) at 120 characters.
TEST(CoreSeam, FailuresAreToldByTheCoreWithThePlatformsReasonCut) {
    const std::string long_reason = std::string(119, 'r') + "XY" + std::string(200, 'z');
    struct Case {
        bool reading;
        std::string reason, line;
    } cases[] = {
        {false, "the disk is full", "korvane2: cannot write the standard output: the disk is full\r\n"},
        {true, "access denied", "korvane2: cannot read the standard input: access denied\r\n"},
        {false, long_reason, "korvane2: cannot write the standard output: " + long_reason.substr(0, 120) + "\r\n"},
    };
    for (const Case& c : cases) {
        std::string line;
        write_failure = nullptr;
        next_read = {};
        try {
            if (c.reading) {
                next_read.failure = c.reason.c_str();
                float speed;
                console_scanf("%f", &speed);
            } else {
                write_failure = c.reason.c_str();
                console_printf("a lap\n");
                console_printf("");  // marking time writes the text out
            }
        } catch (const Ended& ended) {
            line = ended.line;
        }
        EXPECT_EQ(line, c.line);
    }
    write_failure = nullptr;
    next_read = {};
}

// The user's Ctrl-C, reported at a read or during the pause before the end: the program ends at once on the
// last clear, with status 3, and no wait.
TEST(CoreSeam, AnInterruptionEndsTheProgramOnItsLastClearWithStatusThree) {
    EXPECT_EXIT(
        {
            next_read = {.interrupted = true};
            float speed;
            console_scanf("%f", &speed);
            std::exit(0);
        },
        testing::ExitedWithCode(3), "^last clear;$");
    EXPECT_EXIT(
        {
            interrupt_at = 0;
            console_pause_over();
            std::exit(0);
        },
        testing::ExitedWithCode(3), "^last clear;$");
}

// The pause's moment by the platform's clock, counted from the first ask, in the clock's whole units (182 in ten
// seconds, as DOS's): each case asks at the times given, whether the pause is over ("on;" or "over;"), then
// clears the screen and prints the next text, as the program's end does, and the platform tells its waits and
// clears. On a screen the calls end at the longest and the clear waits out the shortest, reading the clock again
// after each wait, however short; a pipe or a file waits for nothing and the calls are never over by the clock,
// or (DOS) over at the first ask; a clock that wraps around counts on, and one that went back counts as a pause
// that has lasted for ever; a Ctrl-C during the calls or the wait ends the program on the last clear.
TEST(CoreSeam, ThePauseGoesByThePlatformsClock) {
    using enum platform::PauseTiming;
    const auto units = [](double seconds) { return static_cast<std::uint32_t>(seconds * 18.2); };
    const std::uint32_t shortest = units(banner_shortest_seconds_by_the_clock);
    const std::uint32_t longest = units(banner_longest_seconds_by_the_clock);
    const std::uint32_t start = 100, wrapping = 0xFFFFFFF0;
    const std::string cleared = "clear;$", ended = "last clear;$";
    const struct {
        const char* name;
        platform::PauseTiming timing;
        std::vector<std::uint32_t> asks;
        std::uint32_t step, interrupt_at;
        int status;
        std::string told;
    } cases[] = {
        {"a screen, over at the longest",
         screen,
         {start, start + longest - 1, start + longest},
         ~0U,
         ~0U,
         0,
         "^on;on;over;" + cleared},
        {"a screen, the shortest waited out",
         screen,
         {start, start + shortest - 7},
         ~0U,
         ~0U,
         0,
         "^on;on;wait 7;" + cleared},
        {"a screen, waits cut short",
         screen,
         {start, start + shortest - 7},
         3,
         ~0U,
         0,
         "^on;on;wait 7;wait 4;wait 1;" + cleared},
        {"a screen, past the shortest", screen, {start, start + shortest}, ~0U, ~0U, 0, "^on;on;" + cleared},
        {"a screen, the clock gone back", screen, {start, start - 1}, ~0U, ~0U, 0, "^on;over;" + cleared},
        {"a screen, the clock wrapped around",
         screen,
         {wrapping, wrapping + longest - 1, wrapping + longest},
         ~0U,
         ~0U,
         0,
         "^on;on;over;" + cleared},
        {"a pipe", calls_alone, {start, start + 100 * longest}, ~0U, ~0U, 0, "^on;on;" + cleared},
        {"a file on DOS", none, {start}, ~0U, ~0U, 0, "^over;" + cleared},
        {"a Ctrl-C in a file's pause on DOS", none, {start}, ~0U, start, 3, "^" + ended},
        {"a Ctrl-C during the calls", screen, {start, start + 1, start + 2}, ~0U, start + 1, 3, "^on;" + ended},
        {"a Ctrl-C during the wait",
         screen,
         {start, start + shortest - 7},
         2,
         start + shortest - 3,
         3,
         "^on;on;wait 7;wait 5;" + ended},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                timing = c.timing;
                step = c.step;
                interrupt_at = c.interrupt_at;
                for (const std::uint32_t t : c.asks) {
                    now = t;
                    tell(console_pause_over() ? "over;" : "on;");
                }
                console_clear();
                console_printf("menu\n");
                std::exit(0);
            },
            testing::ExitedWithCode(c.status), c.told);
    }
}
