/*
 * Runs the program once as a child process and returns what it did. Pipes replace the child's
 * three standard streams, and one poll loop feeds the input while draining both outputs, so
 * neither process is stuck on a full pipe. When both outputs have ended, the child is reaped and
 * its wait status becomes an exit status or a signal.
 */
#include "run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

const char* korvane2_path() { return KORVANE2_PATH; }

namespace {

void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

}  // namespace

Outcome run_korvane2(std::string_view input) {
    static const bool ignoring_sigpipe = signal(SIGPIPE, SIG_IGN) != SIG_ERR;  // a program that stops reading
    (void)ignoring_sigpipe;
    int in[2], out[2], err[2];
    // The flag closes these descriptors at exec, while the dup2 copies on 0, 1 and 2 stay open.
    // Otherwise the child would hold the write end of its own input and never see it end.
    check(pipe2(in, O_CLOEXEC) == 0 && pipe2(out, O_CLOEXEC) == 0 && pipe2(err, O_CLOEXEC) == 0, "pipe");
    const pid_t pid = fork();
    check(pid >= 0, "fork");
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        signal(SIGPIPE, SIG_DFL);  // as a shell would start it
        execl(korvane2_path(), "korvane2", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    // A write now takes what fits and returns, so input larger than the pipe cannot stall the loop
    // while output waits to be read.
    fcntl(in[1], F_SETFL, O_NONBLOCK);

    Outcome run;
    std::size_t sent = 0;
    if (input.empty()) close(in[1]);
    bool in_open = !input.empty(), out_open = true, err_open = true;
    while (out_open || err_open) {
        // poll skips a negative descriptor, so a closed input no longer wakes the loop.
        pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {in_open ? in[1] : -1, POLLOUT, 0}};
        check(poll(fds, 3, -1) >= 0 || errno == EINTR, "poll");
        char buffer[65536];
        for (int i = 0; i < 2; ++i) {
            if (fds[i].revents == 0) continue;
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                (i == 0 ? run.out : run.err).append(buffer, static_cast<std::size_t>(n));
            } else {
                (i == 0 ? out_open : err_open) = false;
            }
        }
        if (in_open && fds[2].revents != 0) {
            const ssize_t n = write(in[1], input.data() + sent, input.size() - sent);
            if (n > 0) sent += static_cast<std::size_t>(n);
            if (n < 0 || sent == input.size()) {  // done, or the program stopped reading
                close(in[1]);
                in_open = false;
            }
        }
    }
    if (in_open) close(in[1]);
    close(out[0]);
    close(err[0]);
    int status = 0;
    check(waitpid(pid, &status, 0) == pid, "waitpid");
    if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    return run;
}
