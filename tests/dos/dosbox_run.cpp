/*
 * Sets up a scratch folder with the program, the harness, the input and a generated RUN.BAT, lets
 * DOSBox run it, and turns the files left behind into a DosOutcome. Control goes from
 * run_in_dosbox through run_dosbox, which writes the configuration, to run_with_deadline, which
 * forks the process and polls it; the result files are parsed only after DOSBox has exited with 0.
 * A killed run or a missing status becomes a gtest failure, and the fields not reached keep their
 * defaults. The count of kills in a row is shared by all runs in the process.
 */
#include "dosbox_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Nothing a run writes is larger: the longest input's transcript is about 60 MB.
constexpr std::uintmax_t output_cap = 256 * 1024 * 1024;

// A file that cannot be opened reads as an empty string, so a result file that was never created
// looks the same as an empty one.
std::string read_file(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void write_file(const fs::path& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary);
    file << text;
}

// What a run of DOSBox was waiting for, from the files it had written: HARNESS.COM creates ERR.TXT as it starts,
// and STATUS.TXT after the program has ended.
std::string dosbox_waiting_for(const fs::path& folder) {
    // Takes file_size's error, so that a file not yet created counts as 0 bytes instead of
    // throwing while a kill is being reported.
    std::error_code none;
    if (!fs::exists(folder / "ERR.TXT")) return "DOSBox to start HARNESS.COM from RUN.BAT";
    if (fs::exists(folder / "STATUS.TXT")) return "DOSBox to exit once HARNESS.COM had ended";
    const auto size = [&](const char* name) {
        const std::uintmax_t bytes = fs::file_size(folder / name, none);
        return std::to_string(none ? 0 : bytes);
    };
    return "KORVANE2.COM to end, HARNESS.COM having started it (so far " + size("OUT.TXT") +
           " bytes of standard output, " + size("SCREENS.DAT") + " bytes of screens recorded)";
}

// Runs of DOSBox killed one after another: after two, no more are started.
int killed_in_a_row = 0;

// Starts DOSBox on the folder's RUN.BAT and waits for it, at most until the deadline.
bool run_dosbox(const fs::path& folder, const DosOptions& options) {
    // This return leaves the count as it is, so once it has reached 2 nothing in this process
    // brings it down again.
    if (killed_in_a_row >= 2) {
        ADD_FAILURE() << "DOSBox not started: the last " << killed_in_a_row
                      << " runs had to be killed, as every run is when the program hangs as it starts";
        return false;
    }
    // default_speed wins when fast_pc is set as well.
    const char* speed = options.default_speed ? "core=normal\ncycles=fixed 3000\n"
                        : options.fast_pc     ? "core=dynamic\ncycles=fixed 1000000\n"
                                              : "core=dynamic\ncycles=max\n";
    // CALL makes the batch file return here; without it the exit line would not be reached and
    // DOSBox would stay open until its deadline.
    write_file(folder / "dosbox.conf", std::string("[sdl]\nautolock=false\n[cpu]\n") + speed +
                                           "[dos]\nkeyboardlayout=none\numb=false\n"
                                           "[autoexec]\nmount c \"" +
                                           folder.string() + "\"\nc:\nCALL RUN.BAT\nexit\n");
    // Set before the fork, so that DOSBox inherits them: SDL's dummy drivers need neither a
    // display nor a sound device.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const int status = run_with_deadline({"dosbox", "-conf", (folder / "dosbox.conf").string(), "-noconsole"},
                                         "/dev/null", "/dev/null", folder, options.deadline_seconds,
                                         options.quiet_seconds, [&folder] { return dosbox_waiting_for(folder); });
    // Any end other than a kill, a failing exit status included, starts the count again: killed,
    // exit 1, killed gives 1, 0, 1.
    killed_in_a_row = status == killed ? killed_in_a_row + 1 : 0;
    return status == 0;
}

// STATUS.TXT: "exec E status S ending N escapes C break_handlers B input_offset O", then more fields, each a
// name and a number (memory: the paragraphs the program got; guard_untouched, with P; dos_2_calls, counted with V).
void read_status(const std::string& text, DosOutcome& outcome) {
    // Fields are found by name, in any order. An unknown name and its number are read as two words
    // that match nothing; a known name without a number after it ends the loop, and the fields
    // after it keep their defaults.
    std::istringstream line(text);
    std::string word;
    // Starts at -1, so that a text without the exec field fails the check below instead of passing
    // as 0.
    int exec_error = -1;
    while (line >> word) {
        if (word == "exec") line >> exec_error;
        if (word == "status") line >> outcome.status;
        if (word == "ending") line >> outcome.ending;
        if (word == "escapes") line >> outcome.escapes;
        if (word == "break_handlers") line >> outcome.break_handlers;
        if (word == "input_offset") line >> outcome.input_offset;
        if (word == "after_input_ticks") line >> outcome.after_input_ticks;
        if (word == "after_ctrl_c_ticks") line >> outcome.after_ctrl_c_ticks;
        if (word == "keys_left") line >> outcome.keys_left;
        if (word == "bells") line >> outcome.bells;
        if (word == "between_the_last_clears_ticks") line >> outcome.between_the_last_clears_ticks;
        if (word == "keys_ran_out") line >> outcome.keys_ran_out;
        if (word == "next_colour") line >> outcome.next_colour;
        if (word == "memory") line >> outcome.program_paragraphs;
        if (word == "guard_untouched") line >> outcome.guard_untouched;
        if (word == "run_ticks") line >> outcome.run_ticks;
        if (word == "dos_2_calls") line >> outcome.dos_2_calls;
    }
    EXPECT_EQ(exec_error, 0) << "HARNESS.COM could not start KORVANE2.COM";
    outcome.finished = exec_error == 0;
}

std::vector<DosScreen> read_screens(const std::string& data) {
    std::vector<DosScreen> screens;
    std::size_t at = 0;
    // A record is an 8-byte header, of which the first six bytes are used, then two bytes a cell:
    // 80 by 25 makes 4,000 bytes of cells and a record of 4,008.
    while (at + 8 <= data.size()) {
        DosScreen screen;
        screen.kind = data[at];
        // Through unsigned char, since a plain char may be signed and would turn a byte above 127
        // into a negative number.
        screen.cursor_column = static_cast<unsigned char>(data[at + 1]);
        screen.cursor_row = static_cast<unsigned char>(data[at + 2]);
        screen.columns = static_cast<unsigned char>(data[at + 3]);
        screen.height = static_cast<unsigned char>(data[at + 4]);
        screen.bells = static_cast<unsigned char>(data[at + 5]);
        const auto size = static_cast<std::size_t>(2 * screen.columns * screen.height);
        // Leaves `at` at the start of the cut record, which makes the comparison with the data's
        // size fail below.
        if (at + 8 + size > data.size()) break;
        screen.cells = data.substr(at + 8, size);
        screens.push_back(screen);
        at += 8 + size;
    }
    EXPECT_EQ(at, data.size()) << "SCREENS.DAT ends inside a record";
    return screens;
}

}  // namespace

ScratchFolder::ScratchFolder() {
    // An array and not a pointer to a literal, because mkdtemp writes the folder's final name over
    // the X's.
    char name[] = "/tmp/korvane2-dos.XXXXXX";
    path = mkdtemp(name);
}

ScratchFolder::~ScratchFolder() {
    // With an error code remove_all reports a failure there instead of throwing out of the
    // destructor.
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

int run_with_deadline(const std::vector<std::string>& command, const std::string& in, const std::string& out,
                      const std::string& folder, int deadline_seconds, int quiet_seconds,
                      const WaitingFor& waiting_for) {
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        setpgid(0, 0);  // the command and whatever it starts, to be killed together
        const int from = open(in.c_str(), O_RDONLY);
        const int to = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int null = open("/dev/null", O_WRONLY);
        dup2(from, 0);
        dup2(to, 1);
        dup2(null, 2);
        std::vector<char*> arguments;
        // execvp wants pointers to non-const char and a null at the end; the strings belong to
        // `command`, which outlives the call.
        for (const std::string& argument : command) arguments.push_back(const_cast<char*>(argument.c_str()));
        arguments.push_back(nullptr);
        execvp(arguments[0], arguments.data());
        // Reached only when execvp has failed. _exit skips the exit handlers and buffered output
        // copied from the test process; the caller sees status 127.
        _exit(127);
    }
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::seconds(deadline_seconds);
    auto last_growth = start;
    std::uintmax_t last_written = 0;
    for (;;) {
        int status = 0;
        // Asked before the limits are checked, so a command that has already ended is never
        // reported as killed. Death by a signal gives -1, as a failed fork does.
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::uintmax_t written = 0;
        // Files put in the folder before the start count too, towards the cap as well; the first
        // pass therefore sees growth from 0.
        for (const auto& file : fs::directory_iterator(folder)) written += file.file_size();
        const auto now = std::chrono::steady_clock::now();
        // Any change of the total restarts the quiet time, a shrinking file's included.
        if (written != last_written) {
            last_written = written;
            last_growth = now;
        }
        const bool flooding = written > output_cap;
        const bool quiet = quiet_seconds > 0 && now - last_growth > std::chrono::seconds(quiet_seconds);
        if (now > deadline || quiet || flooding) {
            // Asked before the kill, while the folder still shows how far the run had come.
            const std::string what = waiting_for ? waiting_for() : "it to end";
            // The negative number addresses the whole process group the child made with setpgid,
            // not just the child.
            kill(-pid, SIGKILL);
            // Blocks until the child is gone, so that it leaves no zombie.
            waitpid(pid, &status, 0);
            ADD_FAILURE() << command[0] << " was killed: "
                          << (flooding ? "it wrote more than the output cap (" + std::to_string(output_cap) + " bytes)"
                              : quiet
                                  ? "it wrote nothing for " + std::to_string(quiet_seconds) + " s"
                                  : "it did not end within its deadline of " + std::to_string(deadline_seconds) + " s")
                          << ", " << std::chrono::duration_cast<std::chrono::seconds>(now - start).count()
                          << " s after its start, waiting for " << what;
            return killed;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::vector<std::string> DosScreen::rows() const {
    std::vector<std::string> text;
    for (int row = 0; row < height; ++row) {
        std::string line;
        for (int column = 0; column < columns; ++column) line += character(row, column);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        text.push_back(line);
    }
    return text;
}

DosOutcome run_in_dosbox(const std::string& input, const DosOptions& options) {
    // Removes the folder on every return, so whatever the caller needs must be in the outcome by
    // then.
    const ScratchFolder scratch_folder;
    const fs::path scratch(scratch_folder.path);
    fs::copy_file(KORVANE2_COM_PATH, scratch / "KORVANE2.COM");
    fs::copy_file(HARNESS_COM_PATH, scratch / "HARNESS.COM");
    write_file(scratch / "IN.TXT", input);
    std::string flags;
    if (options.screens) flags += " S";
    if (options.fifty_rows) flags += " L";
    if (options.read_only_out) flags += " R";
    if (options.disk_full) flags += " F";
    if (options.closed_in) flags += " I";
    // Only 20 and 32 have a flag; another value changes nothing.
    if (options.memory_kb == 20) flags += " M";
    if (options.memory_kb == 32) flags += " N";
    if (options.memory_paragraphs > 0) {
        char paragraphs[8];
        // Four hexadecimal digits, padded with zeros: 1000 paragraphs give " P03E8".
        std::snprintf(paragraphs, sizeof paragraphs, "%04X", options.memory_paragraphs);
        flags += std::string(" P") + paragraphs;
    }
    // Tests whether keys were given, not whether there are some: an empty string still sets K and
    // takes the input from the console.
    if (options.keys) {
        flags += " K";
        write_file(scratch / "KEYS.TXT", *options.keys);
    }
    if (options.ctrl_c_in_pause) flags += " C";
    if (options.ctrl_c_in_run) flags += " D";
    if (options.ctrl_break) flags += " B";
    if (options.ansi_colour) flags += " A";
    if (options.dos_1) flags += " V";
    // Comes after all the flags: screens with the arguments "A B" gives "HARNESS S :A B < IN.TXT".
    if (!options.arguments.empty()) flags += " :" + options.arguments;
    const std::string input_from = options.keys         ? ""
                                   : options.input_from ? std::string(" < ") + options.input_from
                                                        : " < IN.TXT";
    const std::string version = options.dos_version ? std::string("VER SET ") + options.dos_version + "\r\n" : "";
    DosOutcome outcome;
    // atoi stops at the space, so "1 10" counts as 1 and comes here. `finished` then means just
    // that DOSBox exited with 0, and the flags built above go unused.
    if (options.dos_version && std::atoi(options.dos_version) < 2) {
        write_file(scratch / "RUN.BAT", version + "KORVANE2 < IN.TXT > OUT.TXT\r\n");
        outcome.finished = run_dosbox(scratch, options);
        outcome.out = read_file(scratch / "OUT.TXT");
        return outcome;
    }
    // output_to comes before screens: with both, the output goes to the named file or device.
    write_file(scratch / "RUN.BAT",
               version + "HARNESS" + flags + input_from +
                   (options.output_to  ? std::string(" > ") + options.output_to
                    : !options.screens ? " > OUT.TXT"
                                       : "") +
                   "\r\n" + (options.time_a_type ? "HARNESS W\r\nTYPE IN.TXT > TYPE.TXT\r\nHARNESS W\r\n" : ""));
    if (!run_dosbox(scratch, options)) return outcome;
    if (!fs::exists(scratch / "STATUS.TXT")) {
        ADD_FAILURE() << "HARNESS.COM wrote no status";
        return outcome;
    }
    read_status(read_file(scratch / "STATUS.TXT"), outcome);
    // The default of -1 fails here too, so a status without this field does not pass.
    EXPECT_EQ(outcome.keys_ran_out, 0) << "the program asked for a key after the last one given, and got a Ctrl-C";
    outcome.out = read_file(scratch / "OUT.TXT");
    outcome.err = read_file(scratch / "ERR.TXT");
    if (options.time_a_type) {
        outcome.typed_out = read_file(scratch / "TYPE.TXT");
        std::istringstream ticks(read_file(scratch / "TICKS.TXT"));
        long before = 0, after = 0;
        // Needs both numbers, one from each HARNESS W: 1000 and 1018 give 18 ticks; with fewer,
        // type_ticks stays -1.
        if (ticks >> before >> after) outcome.type_ticks = static_cast<int>(after - before);
    }
    if (options.screens) outcome.screens = read_screens(read_file(scratch / "SCREENS.DAT"));
    return outcome;
}

std::string plain_newlines(const std::string& text, const char* stream) {
    std::string plain;
    int bare = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only a CR right before a newline is dropped; any other stays in the text.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        // Looks back in `text`, since the CR is never copied to `plain`. bare++ is reached only
        // for a bare newline, so just the first is reported: "a\r\nb\nc" fails once, at byte 4,
        // and returns "a\nb\nc".
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r') && bare++ == 0) {
            ADD_FAILURE() << "a newline without CR at byte " << i << " of the " << stream;
        }
        plain += text[i];
    }
    return plain;
}
