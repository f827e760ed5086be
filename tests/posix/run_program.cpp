#include "run_program.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

const char* korvane2_path() { return KORVANE2_PATH; }

namespace {

void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

// In the child: makes descriptor fd what the stream says, given the test's pipe end for it.
void redirect(const Stream& stream, int fd, int pipe_end, int flags) {
    switch (stream.kind) {
        case Stream::piped:
        case Stream::broken_pipe:
            dup2(pipe_end, fd);
            break;
        case Stream::closed:
            close(fd);
            break;
        case Stream::shared:
            dup2(stream.fd, fd);
            break;
        case Stream::file: {
            const int file = open(stream.path, flags);
            if (file < 0) _exit(126);
            dup2(file, fd);
            close(file);
            break;
        }
    }
    if (stream.nonblocking) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Reads the high-water mark of the process's resident memory and its anonymous resident memory. The kernel
// keeps them per address space, so they count the program alone, not the test that forked it (getrusage would
// count the forked copy of the test too).
void measure_memory(pid_t pid, Outcome& outcome) {
    const std::string path = "/proc/" + std::to_string(pid) + "/status";
    FILE* status = std::fopen(path.c_str(), "r");
    if (status == nullptr) return;
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::strncmp(line, "VmHWM:", 6) == 0) outcome.peak_kib = std::strtol(line + 6, nullptr, 10);
        if (std::strncmp(line, "RssAnon:", 8) == 0) outcome.anon_kib = std::strtol(line + 8, nullptr, 10);
    }
    std::fclose(status);
}

// Bytes in a pipe that its reader has not read yet.
int unread_input(int pipe_end) {
    int n = 0;
    return ioctl(pipe_end, FIONREAD, &n) == 0 ? n : 0;
}

// The process has ended, and is not yet waited for.
bool has_ended(pid_t pid) {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

struct Pacing {
    bool piece_by_piece = false;  // produce only once the program has read everything sent
    std::size_t output_cap = SIZE_MAX;
};

Outcome run_streams(const Producer& produce, const Consumer& consume, Stream in, Stream out,
                    const std::function<bool()>& answered, Pacing pacing = {},
                    const std::vector<std::string>& arguments = {}) {
#ifdef KORVANE2_RUNNER
    std::vector<char*> argv{const_cast<char*>(KORVANE2_RUNNER), const_cast<char*>(korvane2_path())};
#else
    std::vector<char*> argv{const_cast<char*>("korvane2")};
#endif
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    static const bool ignoring_sigpipe = signal(SIGPIPE, SIG_IGN) != SIG_ERR;  // a program that stops reading
    (void)ignoring_sigpipe;
    int input[2], output[2], error[2];
    check(pipe2(input, O_CLOEXEC) == 0 && pipe2(output, O_CLOEXEC) == 0 && pipe2(error, O_CLOEXEC) == 0, "pipe");
    if (out.kind == Stream::broken_pipe) {
        close(output[0]);
        output[0] = -1;
    }
    const pid_t pid = fork();
    check(pid >= 0, "fork");
    if (pid == 0) {
        signal(SIGPIPE, SIG_DFL);  // as a shell would start it
        redirect(in, 0, input[0], O_RDONLY);
        redirect(out, 1, output[1], O_WRONLY);
        dup2(error[1], 2);
#ifdef KORVANE2_RUNNER  // the program is a script for this runner: node, for the web build's korvane2.js
        execv(KORVANE2_RUNNER, argv.data());
#else
        execv(korvane2_path(), argv.data());
#endif
        _exit(127);
    }
    close(input[0]);
    close(output[1]);
    close(error[1]);
    fcntl(input[1], F_SETFL, O_NONBLOCK);
    // A slow reader reads only once the program has stopped filling the pipe (it is full, or the program waits
    // for input or has ended), and then a few pages at a time: room for part of a write of the program's.
    const std::size_t output_read = out.slow_reader ? 4 * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) : 65536;
    int output_unread = 0;  // for a slow reader: what the pipe held at the last look

    Outcome outcome;
    char pending[65536];  // input produced but not yet written
    std::size_t pending_start = 0, pending_end = 0;
    bool in_open = true, out_open = output[0] >= 0, err_open = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(run_deadline_seconds);
    std::size_t output_seen = 0;
    while (out_open || err_open) {
        const char* killed_for = nullptr;
        if (std::chrono::steady_clock::now() > deadline) killed_for = "did not end within the deadline";
        if (output_seen > pacing.output_cap) killed_for = "wrote more than the output cap";
        if (killed_for != nullptr) {
            kill(pid, SIGKILL);
            const std::string cap = pacing.output_cap == SIZE_MAX ? "no output cap"
                                                                  : std::to_string(pacing.output_cap) + " bytes";
            ADD_FAILURE() << "korvane2 " << killed_for << " (" << run_deadline_seconds << " s, " << cap
                          << ") and was killed, after writing " << output_seen << " bytes";
            break;
        }
        const bool paused = pacing.piece_by_piece && unread_input(input[1]) > 0;
        if (in_open && pending_start == pending_end && !paused) {
            pending_start = 0;
            pending_end = produce(pending, sizeof pending);
            if (pending_end == 0 && (!answered || answered())) {
                if (answered) measure_memory(pid, outcome);
                close(input[1]);
                in_open = false;
            }
        }
        bool holding_output = false;
        if (out.slow_reader && out_open) {
            const int unread = unread_input(output[0]);
            holding_output = unread != output_unread && !has_ended(pid);
            output_unread = unread;
        }
        pollfd fds[3] = {{out_open && !holding_output ? output[0] : -1, POLLIN, 0},
                         {err_open ? error[0] : -1, POLLIN, 0},
                         {in_open && pending_end > 0 ? input[1] : -1, POLLOUT, 0}};
        // With all input sent but not yet answered, or not yet read, or the output held while the pipe fills,
        // look again shortly; and at the deadline.
        const int timeout = (in_open && pending_end == 0) || paused || holding_output ? 1 : 100;
        check(poll(fds, 3, timeout) >= 0 || errno == EINTR, "poll");
        char buffer[65536];
        if (fds[0].revents != 0) {
            const ssize_t n = read(output[0], buffer, std::min(sizeof buffer, output_read));
            if (n > 0) {
                output_seen += static_cast<std::size_t>(n);
                consume(std::string_view(buffer, static_cast<std::size_t>(n)));
            }
            if (n <= 0) out_open = false;
        }
        if (fds[1].revents != 0) {
            const ssize_t n = read(error[0], buffer, sizeof buffer);
            if (n > 0) outcome.err.append(buffer, static_cast<std::size_t>(n));
            if (n <= 0) err_open = false;
        }
        if (in_open && fds[2].revents != 0) {
            const ssize_t n = write(input[1], pending + pending_start, pending_end - pending_start);
            if (n > 0) pending_start += static_cast<std::size_t>(n);
            if (n < 0 && errno != EAGAIN) {  // the program stopped reading
                close(input[1]);
                in_open = false;
            }
        }
    }
    if (in_open) close(input[1]);
    if (output[0] >= 0) close(output[0]);
    close(error[0]);
    int status = 0;
    check(waitpid(pid, &status, 0) == pid, "waitpid");
    if (WIFEXITED(status)) outcome.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
    return outcome;
}

}  // namespace

Outcome run_korvane2(const Producer& produce, const Consumer& consume, Stream in, Stream out) {
    return run_streams(produce, consume, in, out, nullptr);
}

Outcome run_korvane2_measured(const Producer& produce, const Consumer& consume, const std::function<bool()>& answered) {
    return run_streams(produce, consume, {}, {}, answered);
}

Outcome run_korvane2(std::string_view input, Stream in, Stream out, const std::vector<std::string>& arguments) {
    std::string collected;
    std::size_t sent = 0;
    Outcome outcome = run_streams(
        [&](char* buffer, std::size_t room) {
            const std::size_t n = std::min(room, input.size() - sent);
            std::memcpy(buffer, input.data() + sent, n);
            sent += n;
            return n;
        },
        [&](std::string_view piece) { collected += piece; }, in, out, nullptr, {.output_cap = collected_output_cap},
        arguments);
    outcome.out = std::move(collected);
    return outcome;
}

Outcome run_korvane2_in_pieces(const std::vector<std::string>& pieces, Stream in) {
    std::string collected;
    std::size_t next = 0;
    Outcome outcome = run_streams(
        [&](char* buffer, std::size_t room) {
            if (next == pieces.size()) return std::size_t{0};
            // A non-blocking input stays empty a while after each piece is read, long enough for any program,
            // node's too, to find it so.
            if (in.nonblocking && next > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
            const std::string& piece = pieces[next++];
            const std::size_t n = std::min(room, piece.size());
            std::memcpy(buffer, piece.data(), n);
            return n;
        },
        [&](std::string_view piece) { collected += piece; }, in, {}, nullptr,
        {.piece_by_piece = true, .output_cap = collected_output_cap});
    outcome.out = std::move(collected);
    return outcome;
}
