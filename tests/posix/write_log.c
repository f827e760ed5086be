/* Preloaded into the program under test (LD_PRELOAD), logs each write() to its standard output as one record in
 * the file named by KORVANE2_WRITE_LOG: the byte count in decimal, a newline, then the bytes. A test can then see
 * not only what the program wrote but how it was cut into writes: what was on the screen at each moment.
 * With KORVANE2_FAILING_WRITE=N, the N-th write to the standard output fails with EIO and writes nothing, as a
 * terminal that has gone away would, while the writes before and after it go through. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <unistd.h>

static long raw_write(int fd, const void* bytes, size_t count) { return syscall(SYS_write, fd, bytes, count); }

ssize_t write(int fd, const void* bytes, size_t count) {
    static long failing = -1;
    static long writes = 0;
    if (failing < 0) {
        const char* n = getenv("KORVANE2_FAILING_WRITE");
        failing = n != NULL ? atol(n) : 0;
    }
    if (fd == 1 && ++writes == failing) {
        errno = EIO;
        return -1;
    }
    const long written = raw_write(fd, bytes, count);
    static int log = -2;
    if (fd != 1 || written <= 0) return written;
    if (log == -2) {
        const char* path = getenv("KORVANE2_WRITE_LOG");
        log = path != NULL ? (int)syscall(SYS_openat, AT_FDCWD, path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600)
                           : -1;
    }
    if (log >= 0) {
        char header[32];
        const int n = snprintf(header, sizeof header, "%ld\n", written);
        raw_write(log, header, (size_t)n);
        raw_write(log, bytes, (size_t)written);
    }
    return written;
}
