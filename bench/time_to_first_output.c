// Start-up time: from the start of a process to the first bytes it writes, for two commands alternately, many
// times over, with the standard input at its end. Prints each command's median in microseconds and the ratio
// of the first to the second.
//
// Usage: time_to_first_output RUNS PROGRAM FLOOR
#define _GNU_SOURCE
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

static double now_us(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1e6 + (double)t.tv_nsec / 1e3;
}

// Starts the command with its output to a pipe and returns the microseconds until the first bytes arrive; then
// drains the rest and waits for the command to end.
static double first_output_us(const char* command) {
    int out[2];
    if (pipe(out) != 0) exit(2);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char* argv[] = {(char*)command, NULL};
    const double start = now_us();
    pid_t pid;
    if (posix_spawn(&pid, command, &actions, NULL, argv, environ) != 0) exit(2);
    close(out[1]);
    char buffer[65536];
    ssize_t n = read(out[0], buffer, sizeof buffer);
    const double elapsed = now_us() - start;
    while (n > 0) n = read(out[0], buffer, sizeof buffer);
    close(out[0]);
    waitpid(pid, NULL, 0);
    posix_spawn_file_actions_destroy(&actions);
    return elapsed;
}

static int ascending(const void* a, const void* b) {
    const double x = *(const double*)a, y = *(const double*)b;
    return (x > y) - (x < y);
}

static double median(double* values, int n) {
    qsort(values, (size_t)n, sizeof *values, ascending);
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int main(int argc, char** argv) {
    if (argc != 4 || atoi(argv[1]) < 1) {
        fprintf(stderr, "usage: time_to_first_output RUNS PROGRAM FLOOR\n");
        return 2;
    }
    const int runs = atoi(argv[1]);
    double* program = malloc(sizeof(double) * (size_t)runs);
    double* floor = malloc(sizeof(double) * (size_t)runs);
    for (int i = 0; i < runs; ++i) {  // alternating, so that both see the same machine
        program[i] = first_output_us(argv[2]);
        floor[i] = first_output_us(argv[3]);
    }
    const double p = median(program, runs), f = median(floor, runs);
    printf("start-up to first output, median of %d: program %.1f us, floor %.1f us, ratio %.3f\n", runs, p, f, p / f);
    free(program);
    free(floor);
    return 0;
}
