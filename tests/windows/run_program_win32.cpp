// The pipe harness of run_program.h on Windows: korvane2.exe started with CreateProcess, its standard handles
// pipes (or nothing, or a file), its input fed and its output collected by threads of the test.
//
// A Windows program writes CR LF for every newline to a pipe. The harness checks that every newline came so, and
// gives the test the output with plain newlines: the same expectations then hold on both platforms, byte for byte.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <string>
#include <thread>

#include "run_program.h"

namespace {

// The program beside the test's folder: build\korvane2.exe for build\tests\korvane2_tests.exe.
std::string program_path() {
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    std::string s(path, n);
    s.erase(s.find_last_of('\\'));
    s.erase(s.find_last_of('\\') + 1);
    return s + "korvane2.exe";
}

// Collects what a pipe gives until its writer has gone; past the cap, ends the program.
void drain(HANDLE pipe, std::string& into, bool& capped, HANDLE process) {
    char buffer[65536];
    DWORD n = 0;
    while (ReadFile(pipe, buffer, sizeof buffer, &n, nullptr) && n > 0) {
        if (into.size() + n > collected_output_cap) {
            capped = true;
            TerminateProcess(process, 98);
            continue;
        }
        into.append(buffer, n);
    }
}

// CR LF to LF, failing the test at a newline without its CR.
std::string plain_newlines(const std::string& text, const char* stream) {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) {
            ADD_FAILURE() << "a newline without CR at byte " << i << " of the " << stream;
        }
        plain += text[i];
    }
    return plain;
}

HANDLE inheritable(HANDLE h) {
    SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    return h;
}

}  // namespace

const char* korvane2_path() {
    static const std::string path = program_path();
    return path.c_str();
}

Outcome run_korvane2(std::string_view input, Stream in, Stream out, const std::vector<std::string>& arguments) {
    SECURITY_ATTRIBUTES plain{sizeof plain, nullptr, FALSE};
    HANDLE in_read, in_write, out_read, out_write, err_read, err_write;
    CreatePipe(&in_read, &in_write, &plain, 0);
    CreatePipe(&out_read, &out_write, &plain, 0);
    CreatePipe(&err_read, &err_write, &plain, 0);

    STARTUPINFOA start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdError = inheritable(err_write);
    HANDLE file_in = INVALID_HANDLE_VALUE, file_out = INVALID_HANDLE_VALUE;
    switch (in.kind) {
        case Stream::file:
            file_in = CreateFileA(in.path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &plain, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr);
            start.hStdInput = inheritable(file_in);
            break;
        case Stream::closed:
            start.hStdInput = nullptr;
            break;
        case Stream::shared:  // the test's own open file: the program shares its offset
            start.hStdInput = inheritable(reinterpret_cast<HANDLE>(_get_osfhandle(in.fd)));
            break;
        default:
            start.hStdInput = inheritable(in_read);
    }
    switch (out.kind) {
        case Stream::file:
            file_out = CreateFileA(out.path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &plain, OPEN_EXISTING,
                                   0, nullptr);
            start.hStdOutput = inheritable(file_out);
            break;
        case Stream::closed:
            start.hStdOutput = nullptr;
            break;
        case Stream::broken_pipe:
            CloseHandle(out_read);
            out_read = nullptr;
            start.hStdOutput = inheritable(out_write);
            break;
        default:
            start.hStdOutput = inheritable(out_write);
    }

    std::string command = "\"" + std::string(korvane2_path()) + "\"";
    for (const std::string& argument : arguments) command += " \"" + argument + "\"";  // none holds a quote
    PROCESS_INFORMATION process{};
    Outcome outcome;
    // Wine now and then fails a start under load (ERROR_INTERNAL_ERROR); a few tries tell that from a real fault.
    std::string errors;
    for (int tries = 0;
         !CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &process);
         ++tries) {
        errors += " " + std::to_string(GetLastError());
        if (tries == 4) {
            ADD_FAILURE() << "cannot start " << command << ": errors" << errors;
            return outcome;
        }
        Sleep(100);
    }
    // Only the program holds its ends now, so that a pipe ends when the program does.
    for (HANDLE h : {in_read, out_write, err_write, file_in, file_out}) {
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }

    std::thread feed([&] {
        for (std::size_t sent = 0; sent < input.size();) {
            DWORD n = 0;
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(input.size() - sent, 65536));
            if (!WriteFile(in_write, input.data() + sent, chunk, &n, nullptr)) break;  // it stopped reading
            sent += n;
        }
        CloseHandle(in_write);
    });
    std::string raw_out, raw_err;
    bool out_capped = false, err_capped = false;
    std::thread out_thread([&] {
        if (out_read != nullptr) drain(out_read, raw_out, out_capped, process.hProcess);
    });
    std::thread err_thread([&] { drain(err_read, raw_err, err_capped, process.hProcess); });

    if (WaitForSingleObject(process.hProcess, run_deadline_seconds * 1000) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 99);
        ADD_FAILURE() << "korvane2.exe did not end within " << run_deadline_seconds << " s and was killed";
    }
    feed.join();
    out_thread.join();
    err_thread.join();
    if (out_capped || err_capped) ADD_FAILURE() << "korvane2.exe wrote more than the cap";
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    if (out_read != nullptr) CloseHandle(out_read);
    CloseHandle(err_read);
    outcome.status = static_cast<int>(status);
    outcome.out = plain_newlines(raw_out, "standard output");
    outcome.err = plain_newlines(raw_err, "standard error");
    return outcome;
}
