// The console's platform side on POSIX: the standard streams through read and write, the screen as a terminal
// that understands ANSI escape sequences, and a terminal given back in its own colours however the program ends.
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "console_platform.h"

namespace {

using terminal::grey_on_black;
using terminal::own_colours;

// -1 until the first clear asks whether the standard output is a terminal.
int output_is_terminal = -1;

// The terminal shows the program's grey on black: from the first clear to the last. Read by the signal handlers.
volatile sig_atomic_t colours_changed = 0;

// Writes a short escape sequence from a signal handler or on the way out, where nothing is left to do if it fails.
void tell_terminal(const char* sequence, std::size_t length) {
    while (write(STDOUT_FILENO, sequence, length) < 0 && errno == EINTR) {
    }
}

void wait_until_ready(int fd, short events) {
    pollfd ready{fd, events, 0};
    poll(&ready, 1, -1);
}

void stop_by_signal(int signal_number);

void handle(int signal_number, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // A signal may come while the program is in the background, where `stty tostop` has the terminal stop whoever
    // writes to it: with SIGTTOU blocked, the terminal lets the handler's colours through instead. Without it, an
    // ending signal would leave the program stopped for writing its colours, and stopped again at every SIGCONT.
    sigaddset(&action.sa_mask, SIGTTOU);
    action.sa_flags = SA_RESTART;
    sigaction(signal_number, &action, nullptr);
}

// Ctrl-C, SIGTERM, SIGQUIT, SIGHUP: the terminal's own colours back, then the end the signal gives by default,
// so that whoever waits for the program still sees it killed by that signal. The signal is blocked while its
// handler runs: raised here, it is delivered the moment the handler returns.
void end_by_signal(int signal_number) {
    tell_terminal(own_colours, sizeof own_colours - 1);
    handle(signal_number, SIG_DFL);
    raise(signal_number);
}

// Ctrl-Z, and the terminal's stop of a program in the background that reads (SIGTTIN) or, under `stty tostop`,
// writes (SIGTTOU): the terminal's own colours back for the shell, stop as by default, and once continued the
// program's colours again, and this handler again for the next stop.
void stop_by_signal(int signal_number) {
    const int saved_errno = errno;
    tell_terminal(own_colours, sizeof own_colours - 1);
    handle(signal_number, SIG_DFL);
    raise(signal_number);
    sigset_t just_this;
    sigemptyset(&just_this);
    sigaddset(&just_this, signal_number);
    sigprocmask(SIG_UNBLOCK, &just_this, nullptr);  // the process stops here until SIGCONT
    sigprocmask(SIG_BLOCK, &just_this, nullptr);
    handle(signal_number, stop_by_signal);
    if (colours_changed) tell_terminal(grey_on_black, sizeof grey_on_black - 1);
    errno = saved_errno;
}

// Takes the signals that would leave the terminal in the program's colours, but not one that was ignored when the
// program started: whoever started it (nohup, a shell without job control) wants it ignored.
void take_signals() {
    const int ending[] = {SIGINT, SIGTERM, SIGQUIT, SIGHUP, SIGTSTP, SIGTTIN, SIGTTOU};
    for (const int signal_number : ending) {
        struct sigaction old {};
        if (sigaction(signal_number, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
        const bool stops = signal_number == SIGTSTP || signal_number == SIGTTIN || signal_number == SIGTTOU;
        handle(signal_number, stops ? stop_by_signal : end_by_signal);
    }
}

}  // namespace

namespace platform {

const char* write_output(const char* bytes, std::size_t length) {
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n = write(STDOUT_FILENO, bytes + done, length - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            wait_until_ready(STDOUT_FILENO, POLLOUT);
        } else {
            return std::strerror(n < 0 ? errno : EIO);
        }
    }
    return nullptr;
}

Read read_input(char* buffer, std::size_t room) {
    for (;;) {
        const ssize_t n = read(STDIN_FILENO, buffer, room);
        if (n >= 0) return {.length = static_cast<std::size_t>(n)};
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            wait_until_ready(STDIN_FILENO, POLLIN);
            continue;
        }
        return {.failure = std::strerror(errno)};
    }
}

void clear_screen(bool last) {
    if (output_is_terminal < 0) {
        output_is_terminal = isatty(STDOUT_FILENO);
        if (output_is_terminal) take_signals();
    }
    if (output_is_terminal == 0) return;
    core::put_terminal_clear(last);
    colours_changed = last ? 0 : 1;
}

void show_output() {}  // a terminal shows what it is given as it comes

PauseTiming pause_timing() { return output_is_terminal == 1 ? PauseTiming::screen : PauseTiming::calls_alone; }

// The monotonic clock in milliseconds.
std::uint32_t clock_now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint32_t>(static_cast<unsigned long long>(now.tv_sec) * 1000 +
                                      static_cast<unsigned long long>(now.tv_nsec) / 1000000);
}

void wait_for(std::uint32_t milliseconds) {
    const timespec wait{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000 * 1000000)};
    nanosleep(&wait, nullptr);  // a signal that stops the program cuts it short: the core reads the clock again
}

bool interrupted() { return false; }  // the signal handlers end the program (console_platform.h)

void finish(std::size_t unread) {
    // What a C library's exit does for a seekable input stream. A pipe or a terminal cannot seek, and is left as
    // it is; if the seek fails, nothing else is the worse for it.
    if (unread == 0 || isatty(STDIN_FILENO)) return;
    lseek(STDIN_FILENO, -static_cast<off_t>(unread), SEEK_CUR);
}

void end_on_failure(const char* line, std::size_t length) {
    if (colours_changed) tell_terminal(own_colours, sizeof own_colours - 1);
    const ssize_t ignored = write(STDERR_FILENO, line, length);
    (void)ignored;
    _exit(1);
}

}  // namespace platform
