// The console's core on a platform of the test's own, as MS-DOS has it (lines ending in CR LF, its smaller
// buffers): what the platform reports up, and what the core makes of it. Built with every array index checked,
// so that a piece that runs one byte past the core's room for it stops the test, though what is written would
// look right.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "console.h"
#include "console_platform.h"

namespace {

// What the test's platform does and has been given.
std::string written;
const char* write_failure = nullptr;
platform::Read next_read{};
platform::Pause next_pause = platform::Pause::going_on;
platform::Pause next_wait = platform::Pause::over;
std::string calls;  // the pause's asks, its wait and the clears, in order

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
void clear_screen(bool last) {
    calls += last ? "last clear;" : "clear;";
    if (last) std::fputs("the last clear", stderr);  // seen by the death tests
}
void show_output() {}
Pause pause_over() {
    calls += "ask;";
    return next_pause;
}
Pause wait_out_pause() {
    calls += "wait;";
    std::fputs("a wait, ", stderr);  // seen by the death tests
    return next_wait;
}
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
// last clear, with status 3; a pause that goes on, or is over, ends nothing.
TEST(CoreSeam, AnInterruptionEndsTheProgramOnItsLastClearWithStatusThree) {
    EXPECT_EXIT(
        {
            next_read = {.interrupted = true};
            float speed;
            console_scanf("%f", &speed);
            std::exit(0);
        },
        testing::ExitedWithCode(3), "^the last clear$");
    EXPECT_EXIT(
        {
            next_pause = platform::Pause::interrupted;
            console_pause_over();
            std::exit(0);
        },
        testing::ExitedWithCode(3), "^the last clear$");  // no wait: the pause is over at once
    next_pause = platform::Pause::going_on;
    EXPECT_FALSE(console_pause_over());
    next_pause = platform::Pause::over;
    EXPECT_TRUE(console_pause_over());
    next_pause = platform::Pause::going_on;
}

// The clear after a pause waits first, once, as long as the platform says; a clear with no pause before it
// waits for nothing, and a Ctrl-C during the wait ends the program as one during the pause does.
TEST(CoreSeam, TheClearAfterAPauseWaitsOutItsMoment) {
    console_clear();
    console_printf("after any pause of the tests before\n");
    calls.clear();
    console_clear();
    console_printf("banner\n");
    for (int i = 0; i < 3; ++i) console_pause_over();
    console_clear();
    console_printf("menu\n");
    console_clear();
    console_printf("menu\n");
    EXPECT_EQ(calls, "clear;ask;ask;ask;wait;clear;clear;");
    EXPECT_EXIT(
        {
            next_wait = platform::Pause::interrupted;
            console_pause_over();
            console_clear();
            console_printf("not shown\n");
            std::exit(0);
        },
        testing::ExitedWithCode(3), "^a wait, the last clear$");
}
