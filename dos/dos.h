// MS-DOS's services as a tiny-model program calls them: DOS's functions through int 21h (the BIOS's are in
// bios.h). In a tiny-model program DS is the program's own segment, so a pointer's low 16 bits are its offset
// there.
#ifndef KORVANE2_DOS_DOS_H
#define KORVANE2_DOS_DOS_H

#include <cstddef>
#include <cstdint>

namespace dos {

struct Registers {
    std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
};

// Calls int 21h; the registers come back as DOS leaves them. Returns true when DOS reports an error (the carry
// flag), whose code is then in ax.
inline bool int21(Registers& r) {
    bool carry;
    __asm__ __volatile__("int $0x21"
                         : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "=@ccc"(carry)
                         :
                         : "memory", "si", "di");
    return carry;
}

inline std::uint16_t offset_of(const void* p) {
    return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(p));
}

inline constexpr std::uint16_t standard_input = 0, standard_output = 1, standard_error = 2;

// Function 40h: writes count bytes to a handle. Returns the number written (fewer on a full disk), or -1 with
// the error code in *error.
inline long write(std::uint16_t handle, const char* bytes, std::uint16_t count, std::uint16_t* error) {
    Registers r;
    r.ax = 0x4000;
    r.bx = handle;
    r.cx = count;
    r.dx = offset_of(bytes);
    if (int21(r)) {
        *error = r.ax;
        return -1;
    }
    return r.ax;
}

// Function 3Fh: reads at most count bytes from a handle; 0 at the end of a file.
inline long read(std::uint16_t handle, char* buffer, std::uint16_t count, std::uint16_t* error) {
    Registers r;
    r.ax = 0x3F00;
    r.bx = handle;
    r.cx = count;
    r.dx = offset_of(buffer);
    if (int21(r)) {
        *error = r.ax;
        return -1;
    }
    return r.ax;
}

// Function 4400h: the device information word of a handle (bit 7: a device, not a file; with it, bit 0: the
// console's input, bit 1: the console's output, bit 2: the NUL device), or 0 when DOS cannot tell.
inline std::uint16_t device_information(std::uint16_t handle) {
    Registers r;
    r.ax = 0x4400;
    r.bx = handle;
    return int21(r) ? 0 : r.dx;
}
inline constexpr std::uint16_t is_device = 0x80, console_input = 0x01, console_output = 0x02, nul_device = 0x04;

// Function 4201h: moves a file's offset by a signed distance from where it is.
inline void seek_from_current(std::uint16_t handle, std::int32_t distance) {
    Registers r;
    r.ax = 0x4201;
    r.bx = handle;
    r.cx = static_cast<std::uint16_t>(static_cast<std::uint32_t>(distance) >> 16);
    r.dx = static_cast<std::uint16_t>(distance);
    int21(r);
}

// Function 4Ch: ends the process with a status.
[[noreturn]] inline void terminate(int status) {
    Registers r;
    r.ax = static_cast<std::uint16_t>(0x4C00 | (status & 0xFF));
    int21(r);
    __builtin_unreachable();
}

// Function 08h: the next key typed, without echo (on DOS, a Ctrl-C there calls int 23h). An extended key (an
// arrow, a function key) comes as 0, then its scan code.
inline std::uint8_t read_key() {
    Registers r;
    r.ax = 0x0800;
    int21(r);
    return static_cast<std::uint8_t>(r.ax);
}

// A line for DOS's output is put together in a buffer of the caller's, piece by piece: each of these writes its
// piece at `out` and returns the end.
inline char* put_text(const char* text, char* out) {
    while (*text != '\0') *out++ = *text++;
    return out;
}
inline char* put_number(std::uint32_t n, char* out) {  // its decimal digits
    char reversed[10];
    int count = 0;
    do {
        reversed[count++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    while (count > 0) *out++ = reversed[--count];
    return out;
}

}  // namespace dos

#endif
