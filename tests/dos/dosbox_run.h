// Runs KORVANE2.COM in DOSBox, headless, through HARNESS.COM (see harness.cpp), with a deadline: each run in a
// folder of its own, mounted as drive C:, with the input in IN.TXT and what came out read back from the files
// the batch file and the harness write.
#ifndef KORVANE2_TESTS_DOS_DOSBOX_RUN_H
#define KORVANE2_TESTS_DOS_DOSBOX_RUN_H

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// What the harness is asked to do.
struct DosOptions {
    bool screens = false;     // S: the standard output is the screen, recorded at every read, which gets a line
    bool fifty_rows = false;  // L: with S, the screen in VGA's 80x50 text mode
    // The standard output redirected to this file or device instead of OUT.TXT (without S) or the screen (with S).
    const char* output_to = nullptr;
    const char* input_from = nullptr;  // the standard input redirected from this file or device instead of IN.TXT
    bool read_only_out = false;        // R: the standard output is a file open for reading only
    bool disk_full = false;            // F: every write to the standard output writes nothing
    bool closed_in = false;            // I: the standard input is closed
    int memory_kb = 0;                 // M (20) or N (32): the program gets about that many KB of memory
    // P: exactly this many paragraphs are left for the program, less its environment's copy, and right above
    // them a block of the harness's that the program must leave untouched.
    int memory_paragraphs = 0;
    std::string arguments;  // the program's command line, after its name
    // K: with S, the standard input is the console, and the program's key reads get these keys one at a time
    // through the BIOS's keyboard buffer, as typed ("\r" Enter, "\x03" Ctrl-C, "\b" Backspace, "\x1b" Esc; an
    // extended key, extended_key(its scan code)).
    std::optional<std::string> keys;
    bool ctrl_c_in_pause = false;  // C: a Ctrl-C typed 5 timer ticks after the last input
    bool ctrl_c_in_run = false;    // D: a Ctrl-C typed 9 timer ticks after the program's start
    bool ctrl_break = false;       // B: with C or D, the key typed is Ctrl-Break's (0000h), not Ctrl-C's
    // After the run, a TYPE of IN.TXT into a file, timed by the batch file between two runs of the harness that
    // note the BIOS's ticks (W), for the program's run to be compared with.
    bool time_a_type = false;
    bool ansi_colour = false;  // A: ANSI's colour yellow on blue (1Eh) before the program starts
    // V: the harness answers the program's question of DOS's version as DOS 1 does, and counts the program's
    // calls of functions that DOS 1 lacks.
    bool dos_1 = false;
    // The DOS version DOSBox reports, "major minor", set by its VER SET before the run. Below 2.0, where the
    // harness would not start, the batch file runs the program itself on IN.TXT into OUT.TXT: only `finished` and
    // `out` tell what it did.
    const char* dos_version = nullptr;
    // DOSBox's default speed for a real-mode program, 3,000 cycles a millisecond on its normal core, as DOSBox as
    // installed runs it; otherwise as fast as it can (its dynamic core, cycles=max).
    bool default_speed = false;
    // A PC faster than DOSBox: its dynamic core at a fixed 1,000,000 cycles a millisecond, where the pause's million
    // calls take a few timer ticks, less than the banner's moment. (DOSBox then runs behind the real time, and
    // the BIOS's ticks with it: what is measured in ticks is this PC's time.)
    bool fast_pc = false;
    // A run of DOSBox takes about 2 s, DOSBox's start and the banner's second included: a run that has not ended
    // within 10 times that is killed, and says what it was waiting for. A long run has a deadline of its own, and
    // is killed as well once it has written nothing for `quiet_seconds`.
    int deadline_seconds = 20;
    int quiet_seconds = 0;  // 0: no limit but the deadline
};

// One text screen: its cells, each a character and an attribute, and the cursor.
struct DosScreen {
    char kind = 0;  // 'R' at a read, 'P' during the pause before the end, 'E' after the program has ended
    int cursor_column = 0, cursor_row = 0;
    int columns = 80, height = 25;
    int bells = 0;      // the beeps the program had given through the video BIOS (a count of 256 shows as 0)
    std::string cells;  // character, attribute, row by row

    char character(int row, int column) const { return cells[2 * (columns * row + column)]; }
    unsigned char attribute(int row, int column) const {
        return static_cast<unsigned char>(cells[2 * (columns * row + column) + 1]);
    }
    std::vector<std::string> rows() const;  // the text of each row, without its trailing blanks
};

struct DosOutcome {
    bool finished = false;  // DOSBox ended within the deadline, with the harness's status written
    std::string out;        // OUT.TXT as written, CR LF and all (empty with screens)
    std::string err;        // what went to handle 2
    int status = -1;
    int ending = -1;          // how the program ended: 0 normally, 1 by Ctrl-C
    int escapes = -1;         // ESC bytes written to handles 1 and 2
    int break_handlers = -1;  // int 23h or int 1Bh handlers the program installed
    long input_offset = -1;   // where the standard input was left
    // Timer ticks, 18.2 a second, from the last input given (a line or a key) and from the Ctrl-C given, to the
    // program's end; 65535 when there was none.
    int after_input_ticks = -1, after_ctrl_c_ticks = -1;
    // With S: from the clear before the last to the last, the time the banner stands on the screen; 65535 with
    // fewer than two clears.
    int between_the_last_clears_ticks = -1;
    int keys_left = -1;           // 1 when the keyboard buffer still held keys after the program's end
    int bells = -1;               // with S: the beeps the program gave through the video BIOS
    int keys_ran_out = -1;        // with K: 1 when the program asked for a key after the last (it got a Ctrl-C)
    int next_colour = -1;         // the attribute of a character DOS wrote after the end; 256 off the console
    int program_paragraphs = -1;  // the memory the program got, from its PSP on, in paragraphs
    int guard_untouched = -1;     // with P: 1 when the block above the program's memory was left as it was
    int run_ticks = -1;           // timer ticks from the program's start to its end
    int type_ticks = -1;          // with time_a_type: the TYPE's, with a start of the harness (W) as the run has one
    int dos_2_calls = -1;         // with V: the program's calls of functions that DOS 1 lacks
    std::string typed_out;        // with time_a_type: what the TYPE wrote
    std::vector<DosScreen> screens;
};

// A key of the keyboard's that has no character (an arrow, a function key), as the keys above type it: a 0 and its
// scan code.
inline std::string extended_key(unsigned char scan_code) { return std::string(1, '\0') + static_cast<char>(scan_code); }

// Runs the program on the input. A run that does not finish in time, or that writes more than the cap, is a
// test failure that says so. Once two runs in a row have had to be killed (a program that hangs as it starts
// hangs every run), the later runs of the test program fail at once, without starting DOSBox.
DosOutcome run_in_dosbox(const std::string& input, const DosOptions& options = {});

// A fresh folder under /tmp, removed with everything in it.
struct ScratchFolder {
    std::string path;
    ScratchFolder();
    ~ScratchFolder();
};

// What a run waits for, told when it is killed.
using WaitingFor = std::function<std::string()>;

// Runs a command with its standard input and output from and to files, at most until the deadline (and, with a
// quiet limit, while the files in the folder grow at least once in that many seconds), while they stay under
// the output cap; a command that does not end in time, falls quiet or floods is killed and fails the test,
// saying what it was waiting for. Returns its exit status, or -1 (-2 when it was killed).
int run_with_deadline(const std::vector<std::string>& command, const std::string& in, const std::string& out,
                      const std::string& folder, int deadline_seconds, int quiet_seconds = 0,
                      const WaitingFor& waiting_for = {});
inline constexpr int killed = -2;

// text with every CR LF made a plain newline; a newline without its CR is a test failure.
std::string plain_newlines(const std::string& text, const char* stream);

#endif
