// A shell's job control in miniature. Runs a program as the foreground job of the terminal it is started on, in a
// process group of its own, as an interactive shell does, so that Ctrl-Z can stop it: the terminal's stop signal
// stops no process of a group without a parent in its session (an orphaned group), and the tests' pseudo-terminal
// is such a session. Reports each change of the job's state on file descriptor 3, one line each:
// "started PID", "stopped SIGNAL", "continued", "killed SIGNAL", "exited STATUS".
//
// Usage: job_shell PROGRAM [ARGUMENT...]

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    fcntl(3, F_SETFD, FD_CLOEXEC);  // the report is the shell's, not the job's
    const pid_t job = fork();
    if (job < 0) return 1;
    if (job == 0) {
        // A background group may not take the terminal unless it ignores the signal that forbids it.
        signal(SIGTTOU, SIG_IGN);
        setpgid(0, 0);
        tcsetpgrp(STDIN_FILENO, getpid());
        signal(SIGTTOU, SIG_DFL);
        execv(argv[1], argv + 1);
        _exit(127);
    }
    setpgid(job, job);
    dprintf(3, "started %d\n", static_cast<int>(job));
    for (;;) {
        int status = 0;
        if (waitpid(job, &status, WUNTRACED | WCONTINUED) < 0) {
            if (errno == EINTR) continue;
            return 1;
        }
        if (WIFSTOPPED(status)) {
            dprintf(3, "stopped %d\n", WSTOPSIG(status));
        } else if (WIFCONTINUED(status)) {
            dprintf(3, "continued\n");
        } else if (WIFSIGNALED(status)) {
            dprintf(3, "killed %d\n", WTERMSIG(status));
            return 0;
        } else if (WIFEXITED(status)) {
            dprintf(3, "exited %d\n", WEXITSTATUS(status));
            return 0;
        }
    }
}
