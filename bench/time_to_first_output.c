// Start-up time: from the start of a process to the first bytes it writes, for two commands alternately, many
// times over, with the standard input at its end. Prints each command's median in microseconds and the spread
// (min / median / max) of the pairwise ratios of the first to the second.
//
// Fair to both: on these machines a process started right after another has ended starts measurably slower or
// faster depending on what that one did (korvane2 ends with a busy pause). So every start follows the same
// busy gap, and the order within a pair alternates. Run with the same command twice, it reads 1.00.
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

// Spins for a while: the same state of the machine before every start.
static void busy_gap(void) {
    const double until = now_us() + 2000;
    while (now_us() < until) {
    }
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
    busy_gap();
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
    double* ratio = malloc(sizeof(double) * (size_t)runs);
    for (int i = 0; i < runs; ++i) {  // alternating, in both orders, so that both see the same machine
        if (i % 2 == 0) {
            program[i] = first_output_us(argv[2]);
            floor[i] = first_output_us(argv[3]);
        } else {
            floor[i] = first_output_us(argv[3]);
            program[i] = first_output_us(argv[2]);
        }
        ratio[i] = program[i] / floor[i];
    }
    const double r = median(ratio, runs);  // sorts: min and max are at the ends
    printf("start-up to first output, median of %d: program %.1f us, floor %.1f us, ratio %.3f / %.3f / %.3f "
           "(min / median / max of the pairs)\n",
           runs, median(program, runs), median(floor, runs), ratio[0], r, ratio[runs - 1]);
    free(program);
    free(floor);
    free(ratio);
    return 0;
}
