// A shell's job control in miniature. Runs a program as a job of the terminal it is started on, in a process
// group of its own, as an interactive shell does, so that the terminal's job control can stop it: the terminal's
// stop signals stop no process of a group without a parent in its session (an orphaned group), and the tests'
// pseudo-terminal is such a session. Reports each change of the job's state on file descriptor 3, one line each:
// "started PID", "stopped SIGNAL", "continued", "background", "killed SIGNAL", "exited STATUS".
//
// The job runs in the foreground, or with --background in the background, where the terminal stops it when it
// reads (SIGTTIN), and with --tostop also when it writes (SIGTTOU). When the job stops, the shell takes the
// terminal back. SIGUSR1 to the shell is `fg`: the job takes the terminal and is continued; a SIGCONT sent to the
// job itself is `bg`, which continues it in the background. SIGUSR2 to the shell takes the terminal back from a job
// that is running, which goes on running in the background, as one put there while it waits for input: reported as
// "background".
//
// Usage: job_shell [--background] [--tostop] PROGRAM [ARGUMENT...]

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    bool background = false;
    bool tostop = false;
    int first = 1;
    for (; first < argc && argv[first][0] == '-'; ++first) {
        if (std::strcmp(argv[first], "--background") == 0) {
            background = true;
        } else if (std::strcmp(argv[first], "--tostop") == 0) {
            tostop = true;
        } else {
            return 2;
        }
    }
    if (first == argc) return 2;
    fcntl(3, F_SETFD, FD_CLOEXEC);  // the report is the shell's, not the job's
    if (tostop) {
        termios settings{};
        tcgetattr(STDIN_FILENO, &settings);
        settings.c_lflag |= TOSTOP;
        tcsetattr(STDIN_FILENO, TCSANOW, &settings);
    }
    // The shell waits for its child's changes and for `fg` alike; it may hand the terminal over from any group.
    sigset_t waited, before;
    sigemptyset(&waited);
    sigaddset(&waited, SIGCHLD);
    sigaddset(&waited, SIGUSR1);
    sigaddset(&waited, SIGUSR2);
    sigprocmask(SIG_BLOCK, &waited, &before);
    signal(SIGTTOU, SIG_IGN);
    const pid_t job = fork();
    if (job < 0) return 1;
    if (job == 0) {
        setpgid(0, 0);
        if (!background) tcsetpgrp(STDIN_FILENO, getpid());  // SIGTTOU is still ignored here
        signal(SIGTTOU, SIG_DFL);
        sigprocmask(SIG_SETMASK, &before, nullptr);
        execv(argv[first], argv + first);
        _exit(127);
    }
    setpgid(job, job);
    dprintf(3, "started %d\n", static_cast<int>(job));
    for (;;) {
        const int signal_number = sigwaitinfo(&waited, nullptr);
        if (signal_number < 0) {
            if (errno == EINTR) continue;
            return 1;
        }
        if (signal_number == SIGUSR1) {
            tcsetpgrp(STDIN_FILENO, job);
            kill(-job, SIGCONT);
            continue;
        }
        if (signal_number == SIGUSR2) {
            tcsetpgrp(STDIN_FILENO, getpgrp());
            dprintf(3, "background\n");
            continue;
        }
        for (;;) {  // SIGCHLD: every change since the last
            int status = 0;
            const pid_t changed = waitpid(job, &status, WNOHANG | WUNTRACED | WCONTINUED);
            if (changed < 0 && errno == EINTR) continue;
            if (changed <= 0) break;
            if (WIFSTOPPED(status)) {
                tcsetpgrp(STDIN_FILENO, getpgrp());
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
}
