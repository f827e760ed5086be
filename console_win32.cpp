// The console's platform side on Windows: the standard handles through ReadFile and WriteFile, the screen as the
// console's screen buffer, and a console given back in its own text attribute however the program ends.
#include <windows.h>

#include "console_platform.h"

namespace {

// The text attribute of the program's clears: light grey on black, as a PC's text mode has it.
constexpr WORD light_grey_on_black = 0x07;

HANDLE output_handle() { return GetStdHandle(STD_OUTPUT_HANDLE); }
HANDLE input_handle() { return GetStdHandle(STD_INPUT_HANDLE); }

bool is_console(HANDLE handle) {
    DWORD mode;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

// Asked once, at the first use: the handles do not change while the program runs.
int output_is_console = -1;
int input_is_console = -1;

bool output_console() {
    if (output_is_console < 0) output_is_console = is_console(output_handle());
    return output_is_console == 1;
}

bool input_console() {
    if (input_is_console < 0) input_is_console = is_console(input_handle());
    return input_is_console == 1;
}

// The console's text attribute before the first clear, given back at the end. Read by the control handler, which
// Windows runs on a thread of its own.
volatile LONG found_attribute = -1;

// The system's words for an error, kept until the next failure. FormatMessage allocates the text itself: a
// buffer of the longest text Windows gives (64 KiB) is one that Wine's FormatMessageA refuses (it takes less than
// 32 KiB), and a smaller one would lose a longer text. The core cuts it to its message's room.
const char* reason_for(DWORD error) {
    static char* reason = nullptr;
    if (reason != nullptr) LocalFree(reason);
    reason = nullptr;
    DWORD n = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
        MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<char*>(&reason), 0, nullptr);
    if (n == 0 || reason == nullptr) return "system error";
    while (n > 0 && (reason[n - 1] == '\r' || reason[n - 1] == '\n' || reason[n - 1] == ' ' || reason[n - 1] == '.')) {
        reason[--n] = '\0';
    }
    return n == 0 ? "system error" : reason;
}

const char* write_all(HANDLE handle, const char* bytes, std::size_t length) {
    while (length > 0) {
        const DWORD chunk = length > 0x40000000 ? 0x40000000 : static_cast<DWORD>(length);
        DWORD written = 0;
        if (!WriteFile(handle, bytes, chunk, &written, nullptr)) return reason_for(GetLastError());
        if (written == 0) return reason_for(ERROR_WRITE_FAULT);
        bytes += written;
        length -= written;
    }
    return nullptr;
}

// Ctrl-C and Ctrl-Break: the console's own attribute back, then the end that Windows gives them by default, the
// status STATUS_CONTROL_C_EXIT, here and now: the main thread may be on its way out of a read cut short by the
// same key (see read_input), and must get no further. Other events go on to the handlers after this one.
BOOL WINAPI end_by_event(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    if (found_attribute >= 0) SetConsoleTextAttribute(output_handle(), static_cast<WORD>(found_attribute));
    ExitProcess(STATUS_CONTROL_C_EXIT);
}

// A console line that begins with Ctrl-Z ends the input, as on every Windows console.
platform::CtrlZAtLineStart ctrl_z;

}  // namespace

namespace platform {

const char* write_output(const char* bytes, std::size_t length) { return write_all(output_handle(), bytes, length); }

Read read_input(char* buffer, std::size_t room) {
    if (ctrl_z.ended()) return {};
    for (;;) {
        DWORD n = 0;
        const DWORD ask = room > 0x40000000 ? 0x40000000 : static_cast<DWORD>(room);
        SetLastError(ERROR_SUCCESS);  // a read that succeeds may still leave a reason
        const bool read = ReadFile(input_handle(), buffer, ask, &n, nullptr);
        const DWORD error = read && n > 0 ? ERROR_SUCCESS : GetLastError();
        // Ctrl-C or Ctrl-Break cuts a console read short: no bytes, and ERROR_OPERATION_ABORTED (with success, on
        // current consoles). That is no end of the input: the control handler ends the process on a thread of its
        // own, and this one waits in the next read meanwhile. Where nothing ends it, the dialogue goes on.
        if (error == ERROR_OPERATION_ABORTED && input_console()) continue;
        if (!read) {
            if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return {};  // the writer has gone
            return {.failure = reason_for(error)};
        }
        if (n == 0) return {};
        return {.length = input_console() ? ctrl_z.before_end(buffer, n) : n};
    }
}

void clear_screen(bool last) {
    if (!output_console()) return;
    core::flush();  // the clear comes after everything printed before it
    const HANDLE out = output_handle();
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(out, &info)) return;
    if (found_attribute < 0) {
        found_attribute = info.wAttributes;
        SetConsoleCtrlHandler(end_by_event, TRUE);
    }
    const WORD attribute = last ? static_cast<WORD>(found_attribute) : light_grey_on_black;
    const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    const COORD home = {0, 0};
    DWORD done;
    FillConsoleOutputCharacterA(out, ' ', cells, home, &done);
    FillConsoleOutputAttribute(out, attribute, cells, home, &done);
    SetConsoleCursorPosition(out, home);
    SetConsoleTextAttribute(out, attribute);
}

void show_output() {}  // the console shows what it is given as it comes

PauseTiming pause_timing() { return output_console() ? PauseTiming::screen : PauseTiming::calls_alone; }

// The system's tick count in milliseconds.
std::uint32_t clock_now() { return static_cast<std::uint32_t>(GetTickCount64()); }

void wait_for(std::uint32_t milliseconds) { Sleep(static_cast<DWORD>(milliseconds)); }

bool interrupted() { return false; }  // the control handler ends the program (console_platform.h)

void finish(std::size_t unread) {
    // A file is given back to the next reader right after the last byte taken; a pipe or a console cannot be.
    const HANDLE in = input_handle();
    if (unread == 0 || GetFileType(in) != FILE_TYPE_DISK) return;
    LARGE_INTEGER back;
    back.QuadPart = -static_cast<LONGLONG>(unread);
    SetFilePointerEx(in, back, nullptr, FILE_CURRENT);
}

void end_on_failure(const char* line, std::size_t length) {
    if (found_attribute >= 0) SetConsoleTextAttribute(output_handle(), static_cast<WORD>(found_attribute));
    DWORD written;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), line, static_cast<DWORD>(length), &written, nullptr);
    ExitProcess(1);
}

}  // namespace platform
