// What is DOS's own in KORVANE2.COM, seen through DOSBox: Ctrl-Z ending the input, the exit status, a standard
// output that cannot be written, the memory it needs, the screen, cleared through the video BIOS and recorded cell
// by cell at every read the program makes, the banner's time on it, Ctrl-C, and the keys of its line editor.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "dialogue_texts.h"
#include "dosbox_run.h"

namespace {

struct CtrlZ {
    const char* name;
    std::string input;
    std::vector<std::string> answers;
    std::string rest;  // what the next reader of the input file gets
};

void PrintTo(const CtrlZ& c, std::ostream* os) { *os << c.name; }

class CtrlZEndsTheInput : public testing::TestWithParam<CtrlZ> {};

// A Ctrl-Z at the start of the input or of a line ends it as the end of the input does: the prompt line ended,
// the banner, status 0. Anywhere else it is a character like any other. The input file is left at the Ctrl-Z.
TEST_P(CtrlZEndsTheInput, AsTheEndOfTheInputDoes) {
    const CtrlZ& c = GetParam();
    const DosOutcome run = run_in_dosbox(c.input);
    EXPECT_EQ(plain_newlines(run.out, "standard output"), dialogue(c.answers));
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.ending, 0);
    EXPECT_EQ(c.input.substr(static_cast<std::size_t>(run.input_offset)), c.rest);
}

INSTANTIATE_TEST_SUITE_P(
    Dos, CtrlZEndsTheInput,
    testing::Values(CtrlZ{"first_byte",
                          "\x1a"
                          "112.345b\n",
                          {},
                          "\x1a"
                          "112.345b\n"},
                    CtrlZ{"after_a_line",
                          "112.345b\n\x1a"
                          "1b\n",
                          {bristol_112},
                          "\x1a"
                          "1b\n"},
                    CtrlZ{"after_a_dos_line", "112.345b\r\n\x1a\r\n", {bristol_112}, "\x1a\r\n"},
                    CtrlZ{"after_a_line_far_into_the_input",
                          std::string(20000, ' ') + "112.345b\n\x1a"
                                                    "1b\n",
                          {bristol_112},
                          "\x1a"
                          "1b\n"},
                    CtrlZ{"inside_a_line_is_a_letter",
                          "112.345\x1a"
                          "1b\n",
                          {bad_letter, report("Bristol", "1.000", "2020.799")},
                          ""},
                    CtrlZ{"after_the_letter_is_a_letter", "112.345b\x1a\n", {bristol_112, bad_letter}, ""}),
    [](const testing::TestParamInfo<CtrlZ>& info) { return std::string(info.param.name); });

TEST(DosExit, UnusableStreamsEndWithAMessageAndStatus1) {
    DosOptions read_only;
    read_only.read_only_out = true;
    DosOptions full;
    full.disk_full = true;
    DosOptions closed;
    closed.closed_in = true;
    const struct {
        const char* name;
        DosOptions options;
        const char* message;
        std::string out;  // the menu is written out before the program waits for input
    } cases[] = {
        {"output a file open for reading only", read_only,
         "korvane2: cannot write the standard output: access denied\r\n", ""},
        {"output on a full disk", full, "korvane2: cannot write the standard output: the disk is full\r\n", ""},
        {"input closed", closed, "korvane2: cannot read the standard input: invalid handle\r\n", menu},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DosOutcome run = run_in_dosbox("112.345b\nq\n", c.options);
        EXPECT_EQ(run.err, c.message);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.ending, 0);
        EXPECT_EQ(plain_newlines(run.out, "standard output"), c.out);
    }
}

// The start code promises the program a stack of 8 KiB above its data, which ends at __bss_end (in the link map):
// the memory the program needs, from its program segment prefix on, in bytes.
int memory_needed() {
    std::ifstream map(KORVANE2_MAP_PATH);
    const std::string text((std::istreambuf_iterator<char>(map)), std::istreambuf_iterator<char>());
    std::smatch found;
    if (!std::regex_search(text, found, std::regex("0x([0-9a-f]+) +__bss_end = \\."))) {
        ADD_FAILURE() << "no __bss_end in the link map";
        return 0;
    }
    return static_cast<int>(std::stol(found[1], nullptr, 16) + 0x2000);
}

// What the program says when it gets less: that need, in KB of 1024 bytes rounded up.
std::string refusal() {
    return "korvane2: not enough memory: this program needs " + std::to_string((memory_needed() + 1023) / 1024) +
           " KB\r\n";
}

// A .COM holds its data and stack in the memory DOS gives it, up to 64 KB. With 20 KB the program's data does
// not fit; with 32 KB the data does but not its stack of 8 KiB. Either way it says so before it touches any
// memory beyond that block.
TEST(DosExit, TooLittleMemoryEndsWithAMessageAndStatus1) {
    for (const int kb : {20, 32}) {
        SCOPED_TRACE(std::to_string(kb) + " KB");
        DosOptions tight;
        tight.memory_kb = kb;
        const DosOutcome run = run_in_dosbox("112.345b\nq\n", tight);
        EXPECT_EQ(run.err, refusal());
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
    }
}

// Given exactly the memory it needs, the program answers, and its stack stays in its own memory: a block of the
// harness's right above it is left untouched. One paragraph less, and it refuses, saying what it needs.
TEST(DosExit, JustEnoughMemoryForTheStackIsEnoughAndOneParagraphLessIsNot) {
    const int needed = (memory_needed() + 15) / 16;
    // The copy of the environment comes out of the memory left for the program: one run tells how much.
    DosOptions probe;
    probe.memory_paragraphs = 0xE00;
    const int environment = probe.memory_paragraphs - run_in_dosbox("q\n", probe).program_paragraphs;
    for (const int short_of : {0, 1}) {
        SCOPED_TRACE(std::to_string(short_of) + " paragraph short of " + std::to_string(needed));
        DosOptions tight;
        tight.memory_paragraphs = needed - short_of + environment;
        const DosOutcome run = run_in_dosbox("112.345b\nq\n", tight);
        EXPECT_EQ(run.program_paragraphs, needed - short_of);
        EXPECT_EQ(run.guard_untouched, 1);
        if (short_of == 0) {
            EXPECT_EQ(run.status, 0);
            EXPECT_EQ(plain_newlines(run.out, "standard output"), dialogue({bristol_112}, true));
        } else {
            EXPECT_EQ(run.err, refusal());
            EXPECT_EQ(run.status, 1);
        }
    }
}

// The cells of a screen that no longer show the harness's '#' in yellow on blue.
int cells_touched(const DosScreen& screen) {
    int touched = 0;
    for (std::size_t i = 0; i < screen.cells.size(); i += 2) {
        touched += screen.cells[i] != '#' || static_cast<unsigned char>(screen.cells[i + 1]) != 0x1E;
    }
    return touched;
}

// DOS 1 has none of the handle functions the program calls. There the program says so in one line, through DOS 1's
// own console output, and ends as a DOS 1 program ends: DOSBox told by VER SET to report 1.0, or 0.0 as DOS 1
// itself answers, runs it from the batch file (the harness would not start either). Given DOS 1's answer by the
// harness, the program calls nothing that DOS 1 lacks, reads nothing, leaves the screen as it was and, with less
// than 64 KiB, the memory above its own. DOS 2.0 runs it.
TEST(DosExit, Dos1IsToldInOneLineThatTheProgramNeedsDos2) {
    const std::string refusal = "korvane2: this program needs DOS 2.0 or later\r\n";
    for (const char* version : {"1 0", "0 0"}) {
        SCOPED_TRACE(std::string("VER SET ") + version);
        DosOptions old;
        old.dos_version = version;
        const DosOutcome run = run_in_dosbox("112.345b\nq\n", old);
        EXPECT_TRUE(run.finished);
        EXPECT_EQ(run.out, refusal);
    }
    {
        SCOPED_TRACE("DOS 1's answer from the harness");
        DosOptions dos_1;
        dos_1.dos_1 = true;
        dos_1.screens = true;
        dos_1.output_to = "OUT.TXT";
        dos_1.memory_paragraphs = 0xE00;  // less than 64 KiB, with the harness's block right above
        const DosOutcome run = run_in_dosbox("112.345b\nq\n", dos_1);
        EXPECT_EQ(run.guard_untouched, 1);
        EXPECT_EQ(run.out, refusal);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.dos_2_calls, 0);
        EXPECT_EQ(run.ending, 0);
        EXPECT_EQ(run.input_offset, 0);
        ASSERT_FALSE(run.screens.empty());
        for (const DosScreen& screen : run.screens) {  // the end's, and the timer tick's copy of the screen if any
            EXPECT_NE(screen.kind, 'R') << "a read";
            EXPECT_EQ(cells_touched(screen), 0) << "cells touched on the screen recorded as " << screen.kind;
        }
    }
    {
        SCOPED_TRACE("VER SET 2 0");
        DosOptions dos_2;
        dos_2.dos_version = "2 0";
        const DosOutcome run = run_in_dosbox("112.345b\nq\n", dos_2);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(plain_newlines(run.out, "standard output"), dialogue({bristol_112}, true));
    }
}

// The harness's own command line: the four digits after P are the memory's size and no modes of the harness (A,
// ANSI's colour; F, a full disk). Sizes ending in those letters give what one ending in E gives: the dialogue answered,
// and the program given what was left, less the same copy of its environment.
TEST(DosHarness, TheMemorysSizeIsReadAsANumberAndNoModes) {
    int environment = -1;
    for (const int paragraphs : {0xE0E, 0xE0A, 0xE0F}) {
        SCOPED_TRACE(testing::Message() << "P" << std::hex << std::uppercase << paragraphs);
        DosOptions options;
        options.memory_paragraphs = paragraphs;
        const DosOutcome run = run_in_dosbox("112.345b\nq\n", options);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(plain_newlines(run.out, "standard output"), dialogue({bristol_112}, true));
        EXPECT_EQ(run.guard_untouched, 1);
        if (environment < 0) environment = paragraphs - run.program_paragraphs;
        EXPECT_EQ(paragraphs - run.program_paragraphs, environment);
    }
}

// The rows and the cursor a screen must show, and every cell the clear touched blank in light grey on black:
// the whole screen is cleared, so no cell keeps the harness's '#' in yellow on blue, and every cell shows 07h (or
// the colour given: the user's, after the last clear).
void expect_screen(const DosScreen& screen, char kind, const std::vector<std::string>& rows, int column, int row,
                   int colour = 0x07) {
    EXPECT_EQ(screen.kind, kind);
    EXPECT_EQ(screen.rows(), rows);
    EXPECT_EQ(screen.cursor_column, column);
    EXPECT_EQ(screen.cursor_row, row);
    int wrong = 0;
    for (int r = 0; r < screen.height; ++r) {
        for (int c = 0; c < screen.columns; ++c) {
            if (screen.attribute(r, c) != colour && wrong++ < 3) {
                ADD_FAILURE() << "the cell at row " << r << ", column " << c << " has attribute " << std::hex
                              << int{screen.attribute(r, c)} << ", not " << colour;
            }
        }
    }
}

const int prompt_column = static_cast<int>(prompt.size());

TEST(DosScreens, EachAnswerAboveTheMenuOnAScreenCleared) {
    DosOptions screens;
    screens.screens = true;
    const DosOutcome run = run_in_dosbox("112.345b\n0b\n112.345B\nq\n", screens);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.escapes, 0);
    ASSERT_EQ(run.screens.size(), 6u);
    {
        SCOPED_TRACE("the first screen");
        expect_screen(run.screens[0], 'R', rows_of(menu_lines), prompt_column, menu_prompt_row);
    }
    {
        SCOPED_TRACE("a report");
        expect_screen(run.screens[1], 'R', menu_below(bristol_112), prompt_column, menu_prompt_row + 1);
    }
    {
        SCOPED_TRACE("the speed error");
        expect_screen(run.screens[2], 'R', menu_below(bad_speed), prompt_column, menu_prompt_row + 2);
    }
    {
        SCOPED_TRACE("the letter error");
        expect_screen(run.screens[3], 'R', menu_below(bad_letter), prompt_column, menu_prompt_row + 2);
    }
    {
        SCOPED_TRACE("the banner, during the pause");
        expect_screen(run.screens[4], 'P', rows_of({line_of(banner)}), 0, 1);
    }
    {
        SCOPED_TRACE("the end: blank, the cursor at the top-left corner");
        expect_screen(run.screens[5], 'E', rows_of({}), 0, 0);
    }
}

TEST(DosScreens, EndOfTheInputEndsOnABlankScreenToo) {
    DosOptions screens;
    screens.screens = true;
    const DosOutcome run = run_in_dosbox("112.345b\n", screens);
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(run.screens.size(), 4u);
    expect_screen(run.screens[1], 'R', menu_below(bristol_112), prompt_column, menu_prompt_row + 1);
    expect_screen(run.screens[2], 'P', rows_of({line_of(banner)}), 0, 1);
    expect_screen(run.screens[3], 'E', rows_of({}), 0, 0);
}

// The clear blanks the text mode in force, whatever its size: here VGA's 50 rows, which the BIOS data area gives.
TEST(DosScreens, FiftyRowTextModeIsClearedWhole) {
    DosOptions fifty;
    fifty.screens = true;
    fifty.fifty_rows = true;
    const DosOutcome run = run_in_dosbox("112.345b\nq\n", fifty);
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(run.screens.size(), 4u);
    const auto rows_of_50 = [](std::vector<std::string> rows) {
        rows.resize(50);
        return rows;
    };
    for (const DosScreen& screen : run.screens) {
        ASSERT_EQ(screen.columns, 80);
        ASSERT_EQ(screen.height, 50);
    }
    expect_screen(run.screens[0], 'R', rows_of_50(rows_of(menu_lines)), prompt_column, menu_prompt_row);
    expect_screen(run.screens[1], 'R', rows_of_50(menu_below(bristol_112)), prompt_column, menu_prompt_row + 1);
    expect_screen(run.screens[2], 'P', rows_of_50(rows_of({line_of(banner)})), 0, 1);
    expect_screen(run.screens[3], 'E', rows_of_50({}), 0, 0);
}

// Without the console as its standard output, the program touches no cell of the screen: a file or another device
// (NUL here) gets no clear, and the harness's '#' in yellow on blue stays everywhere, the cursor where it was.
TEST(DosScreens, NoClearWithoutTheConsole) {
    for (const char* output : {"OUT.TXT", "NUL"}) {
        SCOPED_TRACE(output);
        DosOptions elsewhere;
        elsewhere.screens = true;
        elsewhere.output_to = output;
        const DosOutcome run = run_in_dosbox("112.345b\nq\n", elsewhere);
        EXPECT_EQ(run.status, 0);
        // Two reads and the end, each showing what was there before. A redirected output gets no pause: the
        // screen the timer tick copies during the run is there when a tick came in so short a run, or not.
        std::string kinds;
        for (const DosScreen& screen : run.screens) {
            if (screen.kind != 'P') kinds += screen.kind;
        }
        ASSERT_EQ(kinds, "RRE");
        for (const DosScreen& screen : run.screens) {
            EXPECT_EQ(cells_touched(screen), 0) << "cells touched on the screen recorded as " << screen.kind;
            EXPECT_EQ(screen.cursor_column, run.screens.front().cursor_column);
            EXPECT_EQ(screen.cursor_row, run.screens.front().cursor_row);
        }
    }
}

// The pause before the end, on the screen, at DOSBox's default speed for a real-mode program (3,000 cycles a
// millisecond), as fast as DOSBox runs, and on a PC faster than DOSBox, where the million calls take less than the
// moment; at the end of the input as after q. The banner stands on the screen for a moment by the BIOS clock, as
// the harness measures it in ticks from the clear before the banner to the last clear.
TEST(DosPause, TheBannerStandsOnTheScreenForAMomentAtEverySpeed) {
    const struct {
        const char* name;
        bool default_speed, fast_pc;
    } speeds[] = {
        {"default speed", true, false}, {"full speed", false, false}, {"a PC faster than DOSBox", false, true}};
    for (const auto& speed : speeds) {
        for (const char* input : {"q\n", ""}) {
            const std::string name = std::string(speed.name) + (*input ? ", q" : ", no input");
            SCOPED_TRACE(name);
            DosOptions screens;
            screens.screens = true;
            screens.default_speed = speed.default_speed;
            screens.fast_pc = speed.fast_pc;
            const DosOutcome run = run_in_dosbox(input, screens);
            EXPECT_EQ(run.status, 0);
            ASSERT_EQ(run.screens.size(), 3u);
            expect_screen(run.screens[1], 'P', rows_of({line_of(banner)}), 0, 1);
            expect_screen(run.screens[2], 'E', rows_of({}), 0, 0);
            EXPECT_GE(run.between_the_last_clears_ticks, banner_shortest_ticks);
            EXPECT_LE(run.between_the_last_clears_ticks, banner_longest_ticks);
            EXPECT_LE(run.after_input_ticks, banner_longest_ticks + 1);
            std::printf("%s: the banner %d ticks between the clears, %d ticks after the last input\n", name.c_str(),
                        run.between_the_last_clears_ticks, run.after_input_ticks);
        }
    }
}

// Redirected to a file, the output gets no pause: the program ends once the input is done, as a DOS command does.
// Its run, from its start to its end, takes hardly longer than a TYPE of the same input timed in the same DOSBox
// (the pause would add the clock's longest, 18 ticks, to each), after q as at the end of the input. Run at DOSBox's
// default speed, as its users run it, a fixed number of cycles a tick however loaded the machine is.
TEST(DosRedirected, TheRunEndsOnceTheInputIsDoneAsATypeOfItDoes) {
    const struct {
        const char* input;
        std::vector<std::string> answers;
        bool q;
    } inputs[] = {{"q\n", {}, true}, {"", {}, false}, {"112.345b\nq\n", {bristol_112}, true}};
    for (const auto& input : inputs) {
        SCOPED_TRACE(std::string("input ") + input.input);
        DosOptions options;
        options.time_a_type = true;
        options.default_speed = true;
        const DosOutcome run = run_in_dosbox(input.input, options);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(plain_newlines(run.out, "standard output"), dialogue(input.answers, input.q));
        EXPECT_EQ(run.typed_out, input.input);
        EXPECT_LE(run.run_ticks, run.type_ticks + 3);
        std::printf("%zu bytes of input: the run %d ticks, its TYPE %d\n", std::strlen(input.input), run.run_ticks,
                    run.type_ticks);
    }
}

// The NUL device as the input is the end of the input at once, as DOS's NUL gives it (DOSBox's gives NUL bytes
// for ever): the menu, the prompt line ended, the banner, status 0; on the screen as into a file.
TEST(DosRedirected, TheNulDeviceAsTheInputIsTheEndOfTheInput) {
    DosOptions to_a_file;
    to_a_file.input_from = "NUL";
    const DosOutcome run = run_in_dosbox("", to_a_file);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(plain_newlines(run.out, "standard output"), dialogue({}));

    DosOptions on_the_screen = to_a_file;
    on_the_screen.screens = true;
    const DosOutcome shown = run_in_dosbox("", on_the_screen);
    EXPECT_EQ(shown.status, 0);
    ASSERT_EQ(shown.screens.size(), 2u);
    expect_screen(shown.screens[0], 'P', rows_of({line_of(banner)}), 0, 1);
    expect_screen(shown.screens[1], 'E', rows_of({}), 0, 0);
}

// Ctrl-C ends the program at once, in DOSBox too, where it reaches the program as a typed 03h and int 23h is never
// called: at the prompt (the standard input the console, keys read one at a time), whatever was typed before it
// on the line, and during the banner, with the input typed or from a file, in the million calls and, on a PC
// faster than DOSBox, in the wait after them for the rest of the banner's moment. Ctrl-Break during the banner,
// where the BIOS gives it (the key 0000h; DOSBox delivers none), does the same. The program ends within a second on a
// blank screen with the cursor at the top-left corner, with status 3, the banner never shown at the prompt, and no key
// left for DOS's prompt, not even those typed right after the Ctrl-C. Run at DOSBox's default speed, as its users
// run it, unless on the faster PC.
TEST(DosCtrlC, EndsTheProgramAtOnceOnABlankScreen) {
    const struct {
        const char* name;
        std::optional<std::string> keys;  // typed at the console; none: the input from a file
        std::string input;
        bool in_pause;
        bool fast_pc = false;
        bool ctrl_break = false;  // in the pause, Ctrl-Break instead of Ctrl-C
    } cases[] = {
        {"at the prompt", "\x03", "", false},
        {"within a line", "112.34\x03", "", false},
        {"after a report", "112.345b\r\x03", "", false},
        {"with keys typed ahead of it",
         "112.34\x03"
         "dir\rq\r",
         "", false},
        {"during the banner", "q\r", "", true},
        {"during the banner, the input a file", std::nullopt, "q\n", true},
        {"during the wait for the banner's moment", "q\r", "", true, true},
        {"Ctrl-Break during the banner", "q\r", "", true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DosOptions options;
        options.screens = true;
        options.keys = c.keys;
        options.ctrl_c_in_pause = c.in_pause;
        options.ctrl_break = c.ctrl_break;
        options.default_speed = !c.fast_pc;
        options.fast_pc = c.fast_pc;
        const DosOutcome run = run_in_dosbox(c.input, options);
        EXPECT_EQ(run.status, 3);
        EXPECT_EQ(run.ending, 0);
        EXPECT_LE(run.after_ctrl_c_ticks, dos_interruption_longest_ticks);
        EXPECT_EQ(run.keys_left, 0);
        EXPECT_EQ(run.next_colour, 0x07);
        EXPECT_EQ(run.escapes, 0);
        EXPECT_EQ(run.break_handlers, 0);
        ASSERT_GE(run.screens.size(), 2u);
        expect_screen(run.screens.front(), 'R', rows_of(menu_lines), prompt_column, menu_prompt_row);
        expect_screen(run.screens.back(), 'E', rows_of({}), 0, 0);
        bool banner_shown = false;  // the tick's last copy of a screen that was not blank, if any
        for (const DosScreen& screen : run.screens) banner_shown |= screen.rows() == rows_of({line_of(banner)});
        EXPECT_EQ(banner_shown, c.in_pause);
    }
}

// In a file, 03h is a character like any other: here the letter, which no track has.
TEST(DosCtrlC, InAFileIsACharacter) {
    const DosOutcome run = run_in_dosbox("112.345\x03\n1b\n");
    EXPECT_EQ(plain_newlines(run.out, "standard output"),
              dialogue({bad_letter, report("Bristol", "1.000", "2020.799")}));
    EXPECT_EQ(run.status, 0);
}

// Ctrl-C typed during a long redirected input ends the program within a second, with status 3, everything it had
// written before kept whole (the menu and a run of whole answers, the last one's menu included), and no key left
// for DOS's prompt; Ctrl-C and Ctrl-Break, the output a file (the screen then left as it was) or the screen (then
// left blank), lines of a speed and a letter or of letters alone, each of which asks for a whole answer. Run at
// DOSBox's default speed, where the whole input would take minutes.
TEST(DosCtrlC, EndsALongRedirectedRunWithNothingWrittenLost) {
    std::string speeds, letters = "112.345b\n";
    for (int i = 0; i < 20000; ++i) speeds += "112.345b\n";
    for (int i = 0; i < 2000; ++i) letters += std::string(79, 'b') + "\n";
    enum class Output { file, file_screen_recorded, screen_recorded, screen };
    const struct {
        const char* name;
        const std::string& input;
        bool ctrl_break;
        Output output;
    } cases[] = {
        {"Ctrl-C, speeds into a file", speeds, false, Output::file},
        {"Ctrl-Break, speeds into a file", speeds, true, Output::file},
        {"Ctrl-C, letters into a file", letters, false, Output::file},
        {"Ctrl-C, speeds into a file, the screen recorded at each line", speeds, false, Output::file_screen_recorded},
        {"Ctrl-C, speeds on the screen, recorded at each line", speeds, false, Output::screen_recorded},
        {"Ctrl-C, letters on the screen", letters, false, Output::screen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DosOptions options;
        options.ctrl_c_in_run = true;
        options.ctrl_break = c.ctrl_break;
        options.default_speed = true;
        options.screens = c.output == Output::screen_recorded || c.output == Output::file_screen_recorded;
        if (c.output == Output::screen) options.output_to = "CON";
        if (c.output == Output::file_screen_recorded) options.output_to = "OUT.TXT";
        const DosOutcome run = run_in_dosbox(c.input, options);
        EXPECT_EQ(run.status, 3);
        EXPECT_LE(run.after_ctrl_c_ticks, dos_interruption_longest_ticks);
        EXPECT_EQ(run.keys_left, 0);
        std::printf("%s: ended %d ticks after the Ctrl-C, %d ticks after its start, the input left at %ld\n", c.name,
                    run.after_ctrl_c_ticks, run.run_ticks, run.input_offset);
        if (c.output == Output::screen_recorded) {
            ASSERT_FALSE(run.screens.empty());
            expect_screen(run.screens.back(), 'E', rows_of({}), 0, 0);
        }
        if (c.output == Output::file_screen_recorded) {  // no clear: the screen as it was before
            ASSERT_FALSE(run.screens.empty());
            for (const DosScreen& screen : run.screens) {
                EXPECT_EQ(cells_touched(screen), 0) << "cells touched on the screen recorded as " << screen.kind;
            }
        }
        if (c.output != Output::file && c.output != Output::file_screen_recorded) continue;
        const std::string out = plain_newlines(run.out, "standard output");
        std::string whole = menu;
        std::size_t answers = 0;
        while (whole.size() < out.size()) {
            whole += after_letter + bristol_112 + menu;
            ++answers;
        }
        EXPECT_EQ(out, whole);
        EXPECT_GE(answers, 1u);
        EXPECT_LT(answers, 20000u);
    }
}

// A line typed at the console, edited as DOS edits one: each key echoed where the prompt waits, Backspace taking
// back the last key, also across the end of a row, a Tab as blanks up to the next column of 8, Esc taking back the
// whole line, Enter ending it; a Ctrl-Z alone on a line ends the input. The second line's prompt ends at column
// 70: its tenth key fills the row.
TEST(DosConsoleInput, KeysAreEchoedAndEditedAsDosDoes) {
    DosOptions options;
    options.screens = true;
    options.keys =
        "112.34x\b5b\r"
        "1234567890\b\t\x1b\x1a\r";
    const DosOutcome run = run_in_dosbox("", options);
    EXPECT_EQ(run.status, 0);
    const auto typed = [](const std::string& text) {
        std::vector<std::string> rows = rows_of(menu_lines);
        rows[static_cast<std::size_t>(menu_prompt_row)] = prompt + text;
        return rows_of(rows);
    };
    const int row = menu_prompt_row + 1;  // of the second line's prompt
    const auto answered = [row](const std::string& text) {
        std::vector<std::string> rows = menu_below(bristol_112);
        rows[static_cast<std::size_t>(row)] = prompt + text;
        return rows_of(rows);
    };
    ASSERT_EQ(run.screens.size(), 28u);  // one before each of the 26 keys, the pause, the end
    expect_screen(run.screens[7], 'R', typed("112.34x"), prompt_column + 7, menu_prompt_row);
    expect_screen(run.screens[8], 'R', typed("112.34"), prompt_column + 6, menu_prompt_row);
    expect_screen(run.screens[11], 'R', menu_below(bristol_112), prompt_column, row);
    expect_screen(run.screens[21], 'R', answered("1234567890"), 0, row + 1);
    expect_screen(run.screens[22], 'R', answered("123456789"), 79, row);
    expect_screen(run.screens[23], 'R', answered("123456789"), 0, row + 1);
    expect_screen(run.screens[24], 'R', answered(""), prompt_column, row);
    expect_screen(run.screens[25], 'R', answered("^Z"), prompt_column + 2, row);
    expect_screen(run.screens[26], 'P', rows_of({line_of(banner)}), 0, 1);
    expect_screen(run.screens[27], 'E', rows_of({}), 0, 0);
}

// The keys of a line typed at the console, a table of lines typed one after another in one run: after each step's
// keys the screen shows the prompt and the echo, in light grey on black, with the cursor after it, and the beeps
// given so far (DOS's, a BEL through the video BIOS); Enter then answers what the line holds. An extended key (an
// arrow, Home, End, Insert, Del, F1 to F10) types nothing and shows nothing; 7Fh (Ctrl-Backspace) takes back a
// key as Backspace does; Backspace and Esc with nothing typed leave the prompt as it is; a control key's two
// cells are taken back whole, also across the end of a row; the 128th key is refused with a beep.
struct KeyStep {
    std::string keys;
    std::string echo;  // the line as the screen then shows it after the prompt
    int bells = 0;     // the beeps given so far in the run
};

struct EditedLine {
    const char* name;
    std::vector<KeyStep> steps;  // Enter follows the last
    std::string answer;
};

// Extended keys, by scan code.
const std::string up = extended_key(0x48), down = extended_key(0x50), left = extended_key(0x4B),
                  right = extended_key(0x4D), home = extended_key(0x47), end = extended_key(0x4F),
                  insert = extended_key(0x52), del_key = extended_key(0x53);
std::string function_keys() {  // F1 to F10
    std::string keys;
    for (unsigned char scan = 0x3B; scan <= 0x44; ++scan) keys += extended_key(scan);
    return keys;
}

// The number of keys typed, an extended key (0 and its scan code) being one.
int keys_in(const std::string& keys) {
    int count = 0;
    for (std::size_t i = 0; i < keys.size(); ++i, ++count) i += keys[i] == '\0';
    return count;
}

TEST(DosConsoleInput, EveryKeyOfTheLineEditor) {
    const std::string to_the_row_end = "112.345" + std::string(79 - prompt_column - 7, '0');  // up to column 79
    const std::string longest = std::string(127 - 8, '0') + "112.345b";                       // DOS's 127 keys
    const std::vector<EditedLine> lines = {
        {"extended keys type nothing",
         {{up + left + home + function_keys(), ""},
          {"112", "112"},
          {left + right + down + end + insert + del_key + function_keys(), "112"},
          {".345b" + home + up, "112.345b"}},
         bristol_112},
        {"7Fh takes back a key", {{"112.3456", "112.3456"}, {"\x7f", "112.345"}, {"b", "112.345b"}}, bristol_112},
        {"Backspace and Esc with nothing typed",
         {{"\b", ""}, {"\b\x7f\x1b", ""}, {"112.345b", "112.345b"}, {"\x1b\b", ""}, {"112.345b", "112.345b"}},
         bristol_112},
        {"a control key's echo taken back whole",
         {{"112.345", "112.345"}, {"\x18", "112.345^X"}, {"\b", "112.345"}, {"b", "112.345b"}},
         bristol_112},
        {"a control key's echo across the end of a row taken back whole",
         {{to_the_row_end, to_the_row_end},
          {"\x02", to_the_row_end + "^B"},
          {"\b", to_the_row_end},
          {"b", to_the_row_end + "b"}},
         bristol_112},
        {"the 128th key refused with a beep",
         {{longest, longest},
          {"x", longest, 1},
          {"\b", longest.substr(0, 126), 1},
          {"b", longest, 1},
          {"b" + up + "\t", longest, 3}},
         bristol_112},
    };
    std::string keys;
    for (const EditedLine& line : lines) {
        for (const KeyStep& step : line.steps) keys += step.keys;
        keys += "\r";
    }
    DosOptions options;
    options.screens = true;
    options.keys = keys + "q\r";
    const DosOutcome run = run_in_dosbox("", options);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.keys_left, 0);
    EXPECT_EQ(run.bells, 3);
    ASSERT_EQ(run.screens.size(),
              static_cast<std::size_t>(keys_in(keys) + 4));  // each key, q and Enter, the pause, the end
    std::size_t screen = 0;
    std::string above;  // the answer above the menu, none at first
    for (const EditedLine& line : lines) {
        SCOPED_TRACE(line.name);
        const std::vector<std::string> menu_shown = above.empty() ? rows_of(menu_lines) : menu_below(above);
        const int row = prompt_row_below(above);
        expect_screen(run.screens[screen], 'R', menu_shown, prompt_column, row);
        for (const KeyStep& step : line.steps) {
            SCOPED_TRACE("after " + std::to_string(keys_in(step.keys)) + " keys, showing " + step.echo);
            screen += static_cast<std::size_t>(keys_in(step.keys));
            std::vector<std::string> rows = menu_shown;
            const std::string shown = prompt + step.echo;
            for (std::size_t at = 0; at < shown.size(); at += 80) rows[row + at / 80] = shown.substr(at, 80);
            const int end = prompt_column + static_cast<int>(step.echo.size());
            expect_screen(run.screens[screen], 'R', rows_of(rows), end % 80, row + end / 80);
            EXPECT_EQ(run.screens[screen].bells, step.bells);
        }
        ++screen;  // Enter
        above = line.answer;
    }
    expect_screen(run.screens[screen], 'R', menu_below(above), prompt_column, prompt_row_below(above));
    expect_screen(run.screens[screen + 2], 'P', rows_of({line_of(banner)}), 0, 1);
    expect_screen(run.screens[screen + 3], 'E', rows_of({}), 0, 0);
}

// With ANSI's colour set to yellow on blue, as a coloured PROMPT sets it, every cell the program shows is still
// light grey on black, no escape sequence is written, and the user's colour is theirs again at the end: the last
// clear blanks the screen in it, and what DOS writes next comes out in it. Without ANSI's colour DOS writes in 07h.
TEST(DosColours, TheUsersColourIsKeptAndGivenBack) {
    for (const bool ansi : {true, false}) {
        SCOPED_TRACE(ansi ? "ANSI in yellow on blue" : "DOS's own colour");
        const int colour = ansi ? 0x1E : 0x07;
        DosOptions options;
        options.screens = true;
        options.ansi_colour = ansi;
        const DosOutcome run = run_in_dosbox("112.345b\nq\n", options);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.escapes, 0);
        ASSERT_EQ(run.screens.size(), 4u);
        expect_screen(run.screens[0], 'R', rows_of(menu_lines), prompt_column, menu_prompt_row);
        expect_screen(run.screens[1], 'R', menu_below(bristol_112), prompt_column, menu_prompt_row + 1);
        expect_screen(run.screens[2], 'P', rows_of({line_of(banner)}), 0, 1);
        expect_screen(run.screens[3], 'E', rows_of({}), 0, 0, colour);
        EXPECT_EQ(run.next_colour, colour);
    }
}

}  // namespace
