// Runs a command and reports its peak resident memory (VmHWM, KiB) on the standard error, read from /proc while
// the kernel holds the command stopped at its exit. The figure is the command's own: getrusage would count the
// memory of the forked copy of this process as well.
//
// Usage: peak_memory COMMAND [ARGUMENT...]   (exits with the command's status)
#define _GNU_SOURCE
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

static long resident_peak_kib(pid_t pid) {
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
    FILE* status = fopen(path, "r");
    if (status == NULL) return -1;
    char line[256];
    long kib = -1;
    while (fgets(line, sizeof line, status) != NULL) {
        if (strncmp(line, "VmHWM:", 6) == 0) kib = strtol(line + 6, NULL, 10);
    }
    fclose(status);
    return kib;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: peak_memory COMMAND [ARGUMENT...]\n");
        return 2;
    }
    const pid_t pid = fork();
    if (pid < 0) return perror("fork"), 2;
    if (pid == 0) {
        ptrace(PTRACE_TRACEME, 0, NULL, NULL);
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    int status;
    waitpid(pid, &status, 0);  // stopped by its exec
    ptrace(PTRACE_SETOPTIONS, pid, NULL, (void*)(long)(PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL));
    ptrace(PTRACE_CONT, pid, NULL, NULL);
    long kib = -1;
    for (;;) {
        if (waitpid(pid, &status, 0) < 0) return perror("waitpid"), 2;
        if (WIFEXITED(status) || WIFSIGNALED(status)) break;
        int forward = WSTOPSIG(status);
        if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
            kib = resident_peak_kib(pid);
            forward = 0;
        }
        ptrace(PTRACE_CONT, pid, NULL, (void*)(long)forward);
    }
    fprintf(stderr, "peak_kib %ld\n", kib);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}
