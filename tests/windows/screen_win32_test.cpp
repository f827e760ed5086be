// The dialogue on a Windows console: korvane2.exe runs on a headless pseudo console, keystrokes are typed into
// it as console key events, and the test reads the console's cells back, characters and attributes, and the
// cursor. Every wait has a deadline; a wait that times out fails with the screen it saw.
//
// The test attaches itself to the pseudo console through a holder process (this executable started with the
// argument "hold"), since a process started on no console gets no usable standard handles under Wine. A console's
// Ctrl-C reaches every process on it: the test and the holder take it, and live on.
#ifndef NTDDI_VERSION
#define NTDDI_VERSION 0x0A000006  // Windows 10 1809, the first with pseudo consoles
#endif
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "dialogue_texts.h"

namespace {

constexpr SHORT columns = 80;
constexpr SHORT rows = static_cast<SHORT>(screen_height);
constexpr WORD light_grey_on_black = 0x07;
constexpr WORD found_attribute = 0x1E;  // yellow on blue, which the program never uses
constexpr auto patience = std::chrono::seconds(20);

std::string self_path() {
    char path[MAX_PATH];
    return std::string(path, GetModuleFileNameA(nullptr, path, sizeof path));
}

// The folder of this executable, with its final backslash.
std::string self_folder() {
    std::string s = self_path();
    return s.erase(s.find_last_of('\\') + 1);
}

BOOL WINAPI live_on(DWORD) { return TRUE; }

std::string program_path() {
    std::string s = self_path();
    s.erase(s.find_last_of('\\'));
    s.erase(s.find_last_of('\\') + 1);
    return s + "korvane2.exe";
}

class Console {
public:
    Console() {
        for (DWORD id : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
            SetHandleInformation(GetStdHandle(id), HANDLE_FLAG_INHERIT, 0);  // or conhost keeps ctest's pipes
        }
        HANDLE in_read, out_write;
        CreatePipe(&in_read, &keys_, nullptr, 0);
        CreatePipe(&vt_, &out_write, nullptr, 0);
        if (FAILED(CreatePseudoConsole(COORD{columns, rows}, in_read, out_write, 0, &console_))) {
            throw std::runtime_error("CreatePseudoConsole failed");
        }
        CloseHandle(in_read);
        CloseHandle(out_write);
        drain_ = std::thread([this] {  // nobody needs the console's VT rendering, but it must flow
            char buffer[4096];
            DWORD n;
            while (ReadFile(vt_, buffer, sizeof buffer, &n, nullptr) && n > 0) {
            }
        });
        holder_ = start_on_console("\"" + self_path() + "\" hold");
        FreeConsole();
        // The holder attaches to the console asynchronously; try until it has.
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (!AttachConsole(holder_.dwProcessId)) {
            if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("cannot attach to the console");
            Sleep(10);
        }
        SetConsoleCtrlHandler(live_on, TRUE);  // a handler, not the flag that ignores Ctrl-C: the program inherits that
        SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
        in_ = CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                          OPEN_EXISTING, 0, nullptr);
        out_ = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                           OPEN_EXISTING, 0, nullptr);
        // Dirty: every cell a '#' in an attribute the program never uses, which is also the console's own.
        DWORD done;
        FillConsoleOutputCharacterA(out_, '#', columns * rows, COORD{0, 0}, &done);
        FillConsoleOutputAttribute(out_, found_attribute, columns * rows, COORD{0, 0}, &done);
        SetConsoleTextAttribute(out_, found_attribute);
        SetConsoleCursorPosition(out_, COORD{5, 7});
    }

    ~Console() {
        for (HANDLE event : {read_again_, read_fails_}) {
            if (event != nullptr) CloseHandle(event);
        }
        if (program_.hProcess != nullptr) {
            TerminateProcess(program_.hProcess, 1);
            CloseHandle(program_.hProcess);
            CloseHandle(program_.hThread);
        }
        TerminateProcess(holder_.hProcess, 0);
        CloseHandle(holder_.hProcess);
        CloseHandle(holder_.hThread);
        CloseHandle(in_);
        CloseHandle(out_);
        FreeConsole();
        ClosePseudoConsole(console_);
        CloseHandle(keys_);
        drain_.join();
        CloseHandle(vt_);
    }

    void start() { start_with(in_, out_); }
    HANDLE input() const { return in_; }
    HANDLE output() const { return out_; }

    // Ends the program if it still runs.
    void stop() const {
        if (WaitForSingleObject(program_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(program_.hProcess, 1);
    }

    // The program with the given standard input and output, each the console's or a pipe's end.
    void start_with(HANDLE input, HANDLE output) {
        STARTUPINFOA start{};
        start.cb = sizeof start;
        start.dwFlags = STARTF_USESTDHANDLES;
        start.hStdInput = input;
        start.hStdOutput = output;
        start.hStdError = out_;
        std::string command = "\"" + program_path() + "\"";
        if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &program_)) {
            throw std::runtime_error("cannot start " + command);
        }
    }

    // Types keys as key-down and key-up events; '\r' is Enter, '\x03' is Ctrl-C, '\x1a' is Ctrl-Z.
    void type(const std::string& keys) {
        std::vector<INPUT_RECORD> events;
        for (const char c : keys) {
            for (const BOOL down : {TRUE, FALSE}) {
                INPUT_RECORD r{};
                r.EventType = KEY_EVENT;
                r.Event.KeyEvent.bKeyDown = down;
                r.Event.KeyEvent.wRepeatCount = 1;
                r.Event.KeyEvent.wVirtualKeyCode = virtual_key(c);
                r.Event.KeyEvent.uChar.AsciiChar = c;
                if (c == '\x03' || c == '\x1a') r.Event.KeyEvent.dwControlKeyState = LEFT_CTRL_PRESSED;
                events.push_back(r);
            }
        }
        DWORD written;
        WriteConsoleInputA(in_, events.data(), static_cast<DWORD>(events.size()), &written);
    }

    // Makes the screen buffer taller than the window, every cell of it dirty as the window's.
    void grow_buffer(SHORT height) {
        SetConsoleScreenBufferSize(out_, COORD{columns, height});
        DWORD done;
        FillConsoleOutputCharacterA(out_, '#', columns * height, COORD{0, 0}, &done);
        FillConsoleOutputAttribute(out_, found_attribute, columns * height, COORD{0, 0}, &done);
    }

    std::string row(int r) const {
        std::string text;
        for (const CHAR_INFO& cell : cells(r)) text += cell.Char.AsciiChar;
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return text;
    }

    std::vector<CHAR_INFO> cells(int r) const {
        std::vector<CHAR_INFO> line(columns);
        SMALL_RECT area{0, static_cast<SHORT>(r), columns - 1, static_cast<SHORT>(r)};
        ReadConsoleOutputA(out_, line.data(), COORD{columns, 1}, COORD{0, 0}, &area);
        return line;
    }

    CONSOLE_SCREEN_BUFFER_INFO info() const {
        CONSOLE_SCREEN_BUFFER_INFO i{};
        GetConsoleScreenBufferInfo(out_, &i);
        return i;
    }

    std::string screen() const {
        std::string all;
        for (int r = 0; r < rows; ++r) all += "|" + row(r) + "\n";
        const COORD at = info().dwCursorPosition;
        return all + "cursor at row " + std::to_string(at.Y) + ", column " + std::to_string(at.X) + "\n";
    }

    // Waits until the row shows the text.
    testing::AssertionResult wait_for_row(int r, const std::string& text) const {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (row(r) != text) {
            if (std::chrono::steady_clock::now() > deadline) {
                return testing::AssertionFailure()
                       << "waited for row " << r << " to be \"" << text << "\". The screen:\n"
                       << screen();
            }
            Sleep(10);
        }
        return testing::AssertionSuccess();
    }

    testing::AssertionResult wait_for_exit(DWORD& status) const {
        if (WaitForSingleObject(program_.hProcess, static_cast<DWORD>(patience.count() * 1000)) != WAIT_OBJECT_0) {
            return testing::AssertionFailure() << "the program did not end. The screen:\n" << screen();
        }
        GetExitCodeProcess(program_.hProcess, &status);
        return testing::AssertionSuccess();
    }

    // Delivers a console's control event as Windows does: a new thread of the program runs the system's control
    // routine, which calls the program's handlers. Wine's console makes no Ctrl-Break of a key, and Wine's
    // GenerateConsoleCtrlEvent sends Ctrl-C alone.
    void deliver_control_event(DWORD event) {
        CloseHandle(start_in_program("kernelbase.dll", "CtrlRoutine", reinterpret_cast<void*>(std::uintptr_t{event})));
    }

    // How a console read that Ctrl-C cuts short returns: with success, as on current Windows consoles, or failing.
    enum class CutShort { not_at_all, succeeding, failing };

    // Loads read_cut_short.dll (tests/windows/read_cut_short.c) into the program, which waits for input: its next
    // read is cut short as Ctrl-C cuts one short on a Windows console, with no bytes and ERROR_OPERATION_ABORTED.
    void cut_next_read_short(CutShort how) {
        const std::string pid = std::to_string(program_.dwProcessId);
        read_again_ = CreateEventA(nullptr, TRUE, FALSE, ("korvane2-read-again-" + pid).c_str());
        if (how == CutShort::failing) {
            read_fails_ = CreateEventA(nullptr, TRUE, FALSE, ("korvane2-read-fails-" + pid).c_str());
        }
        const std::string library = self_folder() + "read_cut_short.dll";
        void* path =
            VirtualAllocEx(program_.hProcess, nullptr, library.size() + 1, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
        if (path == nullptr ||
            !WriteProcessMemory(program_.hProcess, path, library.c_str(), library.size() + 1, nullptr)) {
            throw std::runtime_error("cannot write into the program");
        }
        const HANDLE loading = start_in_program("kernel32.dll", "LoadLibraryA", path);
        DWORD loaded = 0;
        const bool ended = WaitForSingleObject(loading, static_cast<DWORD>(patience.count() * 1000)) == WAIT_OBJECT_0;
        GetExitCodeThread(loading, &loaded);  // the library's handle, cut to 32 bits: 0 when it did not load
        CloseHandle(loading);
        if (!ended || loaded == 0) throw std::runtime_error("cannot load " + library + " into the program");
    }

    // After cut_next_read_short: waits until the program reads again, which it must do instead of ending.
    testing::AssertionResult wait_for_read_again() const {
        const HANDLE either[2] = {read_again_, program_.hProcess};
        const DWORD which = WaitForMultipleObjects(2, either, FALSE, static_cast<DWORD>(patience.count() * 1000));
        if (which == WAIT_OBJECT_0) return testing::AssertionSuccess();
        DWORD status = 0;
        GetExitCodeProcess(program_.hProcess, &status);
        return testing::AssertionFailure()
               << (which == WAIT_OBJECT_0 + 1 ? "the program ended, with status " : "")
               << (which == WAIT_OBJECT_0 + 1 ? std::to_string(status) : "the program did not read again")
               << ", after a read cut short. The screen:\n"
               << screen();
    }

private:
    // Starts a thread in the program at a function of a system DLL, which is where it is in this process too.
    HANDLE start_in_program(const char* dll, const char* function, void* argument) {
        void* start = reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA(dll), function));
        const HANDLE thread = start == nullptr ? nullptr
                                               : CreateRemoteThread(program_.hProcess, nullptr, 0,
                                                                    reinterpret_cast<LPTHREAD_START_ROUTINE>(start),
                                                                    argument, 0, nullptr);
        if (thread == nullptr) throw std::runtime_error(std::string("cannot start ") + function + " in the program");
        return thread;
    }

    static WORD virtual_key(char c) {
        if (c >= '0' && c <= '9') return static_cast<WORD>(c);
        if (c >= 'a' && c <= 'z') return static_cast<WORD>(c - 'a' + 'A');
        if (c >= 'A' && c <= 'Z') return static_cast<WORD>(c);
        switch (c) {
            case '.':
                return VK_OEM_PERIOD;  // not '.' itself, which is VK_DELETE
            case '-':
                return VK_OEM_MINUS;
            case '+':
                return VK_OEM_PLUS;
            case ' ':
                return VK_SPACE;
            case '\r':
                return VK_RETURN;
            case '\x03':
                return 'C';
            case '\x1a':
                return 'Z';
            default:
                return 0;
        }
    }

    PROCESS_INFORMATION start_on_console(std::string command) {
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        attributes_.resize(size);
        auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes_.data());
        InitializeProcThreadAttributeList(list, 1, 0, &size);
        UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_PSEUDOCONSOLE, console_, sizeof console_, nullptr,
                                  nullptr);
        STARTUPINFOEXA start{};
        start.StartupInfo.cb = sizeof start;
        start.lpAttributeList = list;
        PROCESS_INFORMATION process{};
        if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, EXTENDED_STARTUPINFO_PRESENT, nullptr,
                            nullptr, &start.StartupInfo, &process)) {
            throw std::runtime_error("cannot start the holder");
        }
        DeleteProcThreadAttributeList(list);
        return process;
    }

    HPCON console_{};
    HANDLE keys_{}, vt_{}, in_{}, out_{};
    HANDLE read_again_{}, read_fails_{};
    std::thread drain_;
    std::vector<char> attributes_;
    PROCESS_INFORMATION holder_{};
    PROCESS_INFORMATION program_{};
};

class WindowsScreen : public testing::Test {
protected:
    Console console;

    void SetUp() override {
        console.start();
        ASSERT_TRUE(console.wait_for_row(menu_prompt_row, menu_below("")[menu_prompt_row]));
    }

    // Types a line and Enter; the answer is on the screen once `row` shows `text`.
    void answer(const std::string& keys, int row, const std::string& text) {
        console.type(keys + "\r");
        ASSERT_TRUE(console.wait_for_row(row, text));
    }

    void expect_screen(const std::vector<std::string>& expected) {
        for (int r = 0; r < rows; ++r) {
            EXPECT_EQ(console.row(r), expected[static_cast<std::size_t>(r)]) << "row " << r << " of\n"
                                                                             << console.screen();
        }
    }

    // Every cell of the screen buffer, which can be taller than the window.
    void expect_every_cell(WORD attribute, bool blank) {
        int wrong = 0;
        for (int r = 0; r < console.info().dwSize.Y; ++r) {
            int c = 0;
            for (const CHAR_INFO& cell : console.cells(r)) {
                if ((cell.Attributes != attribute || (blank && cell.Char.AsciiChar != ' ')) && ++wrong <= 5) {
                    ADD_FAILURE() << "cell at row " << r << ", column " << c << ": '" << cell.Char.AsciiChar
                                  << "' in attribute " << std::hex << cell.Attributes;
                }
                ++c;
            }
        }
    }

    void expect_cursor(int row, int column) {
        const COORD at = console.info().dwCursorPosition;
        EXPECT_EQ(at.Y, row) << console.screen();
        EXPECT_EQ(at.X, column) << console.screen();
    }

    // The program ended on a blank buffer in the console's own attribute, the cursor at the top-left corner, and
    // that attribute for whatever is written next.
    void expect_console_given_back() {
        DWORD status = 99;
        ASSERT_TRUE(console.wait_for_exit(status));
        EXPECT_EQ(status, 0u);
        expect_every_cell(found_attribute, true);
        expect_cursor(0, 0);
        EXPECT_EQ(console.info().wAttributes, found_attribute);
    }
};

TEST_F(WindowsScreen, FirstScreenIsTheMenuOnAClearedBuffer) {
    expect_screen(menu_below(""));
    expect_cursor(prompt_row_below(""), static_cast<int>(prompt.size()));
    expect_every_cell(light_grey_on_black, false);
}

TEST_F(WindowsScreen, ValidLineShowsTheReportAboveTheMenu) {
    answer("112.345b", 0, line_of(bristol_112));
    expect_screen(menu_below(bristol_112));
    expect_cursor(prompt_row_below(bristol_112), static_cast<int>(prompt.size()));
    expect_every_cell(light_grey_on_black, false);
}

TEST_F(WindowsScreen, InvalidLetterShowsItsErrorLine) {
    answer("112.345B", 0, menu_below(bad_letter)[0]);
    expect_screen(menu_below(bad_letter));
    expect_every_cell(light_grey_on_black, false);
}

TEST_F(WindowsScreen, SpeedErrorShowsItsErrorLine) {
    answer("0b", 0, menu_below(bad_speed)[0]);
    expect_screen(menu_below(bad_speed));
}

TEST_F(WindowsScreen, QuitGivesTheConsoleBack) {
    console.type("q\r");
    expect_console_given_back();
}

// On the console the banner stays for a moment by the clock, however quickly the pause's million calls are done:
// from the moment it shows to the last clear.
TEST_F(WindowsScreen, BannerStaysForAMomentByTheClock) {
    console.type("q\r");
    ASSERT_TRUE(console.wait_for_row(0, line_of(banner)));
    const auto shown = std::chrono::steady_clock::now();
    ASSERT_TRUE(console.wait_for_row(0, ""));
    const std::chrono::duration<double> stayed = std::chrono::steady_clock::now() - shown;
    EXPECT_GE(stayed.count(), banner_shortest_seconds);
    EXPECT_LE(stayed.count(), banner_longest_seconds);
    expect_console_given_back();
}

TEST_F(WindowsScreen, CtrlZAtTheStartOfALineEndsTheInput) {
    answer("112.345b", 0, line_of(bristol_112));
    console.type("\x1a\r");
    expect_console_given_back();
}

// The program with one of its standard handles on the console and the other on a pipe, or on a console whose
// buffer is taller than its window: the test starts it itself.
class WindowsConsoleAndPipe : public WindowsScreen {
protected:
    void SetUp() override {}

    // A pipe between the test and the program, whose end the program inherits and the test then closes.
    struct Pipe {
        HANDLE read = nullptr, write = nullptr;
        Pipe() { CreatePipe(&read, &write, nullptr, 0); }
        ~Pipe() {
            for (HANDLE h : {read, write}) {
                if (h != nullptr) CloseHandle(h);
            }
        }
        static HANDLE inherited(HANDLE h) {
            SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
            return h;
        }
        static void close(HANDLE& h) {
            CloseHandle(h);
            h = nullptr;
        }
    };

    static std::string cr_lf(const std::string& text) {
        std::string windows;
        for (const char c : text) windows += c == '\n' ? std::string("\r\n") : std::string(1, c);
        return windows;
    }
};

// Whether there is a screen is asked of the output, and whether Ctrl-Z ends the input of the input: typed on the
// console, the dialogue goes to the pipe as a transcript, and the console is not cleared nor coloured.
TEST_F(WindowsConsoleAndPipe, InputFromTheConsoleOutputToAPipe) {
    Pipe output;
    console.start_with(console.input(), Pipe::inherited(output.write));
    Pipe::close(output.write);
    std::string transcript;
    std::thread drain([&] {
        char buffer[4096];
        DWORD n;
        while (ReadFile(output.read, buffer, sizeof buffer, &n, nullptr) && n > 0 && transcript.size() < (1u << 20)) {
            transcript.append(buffer, n);
        }
    });
    console.type("112.345b\r");
    console.type("\x1a\r");
    DWORD status = 99;
    const testing::AssertionResult ended = console.wait_for_exit(status);
    console.stop();  // the pipe ends when the program does
    drain.join();
    ASSERT_TRUE(ended);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(transcript, cr_lf(dialogue({bristol_112})));
    expect_every_cell(found_attribute, false);
}

// A pipe's Ctrl-Z is a character like any other, and the screen is the output's: each answer on a cleared console.
TEST_F(WindowsConsoleAndPipe, InputFromAPipeOutputToTheConsole) {
    Pipe input;
    console.start_with(Pipe::inherited(input.read), console.output());
    Pipe::close(input.read);
    const std::string lines = "\x1a\r\n112.345b\r\n";
    DWORD written;
    ASSERT_TRUE(WriteFile(input.write, lines.data(), static_cast<DWORD>(lines.size()), &written, nullptr));
    ASSERT_TRUE(console.wait_for_row(0, line_of(bristol_112)));
    expect_screen(menu_below(bristol_112));
    expect_every_cell(light_grey_on_black, false);
    Pipe::close(input.write);  // the end of the input
    expect_console_given_back();
}

// A read that fails while the output is the console: the console's own attribute comes back first, then the
// message on the standard error (the same console), with the system's reason, and the status is 1. The input is a
// pipe's end that only writes.
TEST_F(WindowsConsoleAndPipe, FailedReadGivesTheAttributeBackBeforeTheMessage) {
    Pipe input;
    console.start_with(Pipe::inherited(input.write), console.output());
    Pipe::close(input.write);
    DWORD status = 99;
    ASSERT_TRUE(console.wait_for_exit(status));
    EXPECT_EQ(status, 1u);
    const int row = prompt_row_below("");
    const auto column = static_cast<int>(prompt.size());
    const std::string message = "korvane2: cannot read the standard input: Access denied";
    std::string shown;  // the cells from the end of the prompt on, wrapped onto the next row
    for (const int r : {row, row + 1}) {
        for (const CHAR_INFO& cell : console.cells(r)) shown += cell.Char.AsciiChar;
    }
    EXPECT_EQ(shown.substr(prompt.size(), message.size()), message) << console.screen();
    EXPECT_EQ(console.cells(row)[static_cast<std::size_t>(column - 1)].Attributes, light_grey_on_black);
    EXPECT_EQ(console.cells(row)[static_cast<std::size_t>(column)].Attributes, found_attribute);
    EXPECT_EQ(console.info().wAttributes, found_attribute);
}

// A clear blanks the whole screen buffer, the rows below the window too.
TEST_F(WindowsConsoleAndPipe, ClearBlanksTheBufferBeyondTheWindow) {
    console.grow_buffer(3 * rows);
    ASSERT_EQ(console.info().dwSize.Y, 3 * rows);
    console.start();
    ASSERT_TRUE(console.wait_for_row(menu_prompt_row, menu_below("")[menu_prompt_row]));
    expect_every_cell(light_grey_on_black, false);
    console.type("q\r");
    expect_console_given_back();
}

// Ctrl-C and Ctrl-Break end the program at once, as Windows ends it for them, with STATUS_CONTROL_C_EXIT: no quit
// sequence, no banner, no last clear, and the console's own attribute back for whatever is written next. Ctrl-C
// is typed, and Wine's console makes the event of the key; Ctrl-Break is delivered as Windows delivers an event.
// A current Windows console cuts a waiting read short at the key, with success and no bytes (Wine's does not: the
// harness makes the program's read end so), and a console may fail the read with the same error instead: neither
// is an end of the input, and the program reads again until the event ends it.
using CutShort = Console::CutShort;

struct Interrupt {
    const char* name;
    DWORD event;
    CutShort read;
};

void PrintTo(const Interrupt& i, std::ostream* os) { *os << i.name; }

class Interrupted : public WindowsScreen, public testing::WithParamInterface<Interrupt> {
protected:
    // Ctrl-C typed, or Ctrl-Break delivered, and the program's end waited for.
    testing::AssertionResult end_by(DWORD event, DWORD& status) {
        if (event == CTRL_C_EVENT) {
            console.type("\x03");
        } else {
            console.deliver_control_event(event);
        }
        return console.wait_for_exit(status);
    }
};

TEST_P(Interrupted, EndsAtOnceWithTheConsolesAttributeBack) {
    const Interrupt& i = GetParam();
    if (i.read != CutShort::not_at_all) console.cut_next_read_short(i.read);
    answer("112.345b", 0, line_of(bristol_112));
    if (i.read != CutShort::not_at_all) {
        ASSERT_TRUE(console.wait_for_read_again());
    }
    DWORD status = 0;
    ASSERT_TRUE(end_by(i.event, status));
    EXPECT_EQ(status, STATUS_CONTROL_C_EXIT);
    expect_screen(menu_below(bristol_112));
    expect_every_cell(light_grey_on_black, false);
    EXPECT_EQ(console.info().wAttributes, found_attribute);
}

// The same keys while the banner stays, once the pause's calls are done and the program waits out the banner's
// moment: it ends at once, the banner left on the screen, the console's attribute back.
TEST_P(Interrupted, DuringTheBannerEndsAtOnce) {
    const Interrupt& i = GetParam();
    if (i.read != CutShort::not_at_all) GTEST_SKIP() << "no read is under way while the banner stays";
    console.type("q\r");
    ASSERT_TRUE(console.wait_for_row(0, line_of(banner)));
    Sleep(250);  // the calls take a hundredth of that
    const auto sent = std::chrono::steady_clock::now();
    DWORD status = 0;
    ASSERT_TRUE(end_by(i.event, status));
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - sent;
    EXPECT_EQ(status, STATUS_CONTROL_C_EXIT);
    EXPECT_LT(took.count(), interruption_longest_seconds);
    EXPECT_EQ(console.row(0), line_of(banner));
    EXPECT_EQ(console.info().wAttributes, found_attribute);
}

INSTANTIATE_TEST_SUITE_P(WindowsScreen, Interrupted,
                         testing::Values(Interrupt{"ctrl_c", CTRL_C_EVENT, CutShort::not_at_all},
                                         Interrupt{"ctrl_break", CTRL_BREAK_EVENT, CutShort::not_at_all},
                                         Interrupt{"ctrl_c_cutting_a_read_short", CTRL_C_EVENT, CutShort::succeeding},
                                         Interrupt{"ctrl_break_cutting_a_read_short", CTRL_BREAK_EVENT,
                                                   CutShort::succeeding},
                                         Interrupt{"ctrl_c_failing_a_read", CTRL_C_EVENT, CutShort::failing}),
                         [](const testing::TestParamInfo<Interrupt>& info) { return std::string(info.param.name); });

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "hold") {  // keeps the pseudo console alive for the test
        SetConsoleCtrlHandler(live_on, TRUE);
        Sleep(INFINITE);
        return 0;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
