// The console's platform side for WebAssembly. The program runs in one of two homes, both given by the script
// that loads it (web/korvane2_host.js) as the same `Module.host` object: a web page, whose terminal shows the
// output and whose line editor hands over the input one line at a time; or node, where the standard streams are
// the process's own and the program behaves as the POSIX one does, byte for byte.
//
// A read on the page waits for the user: the program is suspended (Asyncify) while the browser goes on, so
// there is no thread and no busy wait.
#include <emscripten.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "console_platform.h"

namespace {

// Each host call that can fail returns -1 and writes the name of the reason (EBADF, ENOSPC...) into `reason`.
EM_JS(int, host_write, (int stream, const char* bytes, int length, char* reason, int room), {
    try {
        Module.host.write(stream, HEAPU8.slice(bytes, bytes + length));
        return length;
    } catch (e) {
        stringToUTF8(String(e.code || e), reason, room);
        return -1;
    }
});

EM_ASYNC_JS(int, host_read, (char* buffer, int room, char* reason, int reason_room), {
    try {
        const bytes = await Module.host.read(room);
        HEAPU8.set(bytes, buffer);
        return bytes.length;
    } catch (e) {
        stringToUTF8(String(e.code || e), reason, reason_room);
        return -1;
    }
});

EM_JS(int, host_is_terminal, (), { return Module.host.isTerminal() ? 1 : 0; });

EM_ASYNC_JS(void, host_show_output, (), { await Module.host.showOutput(); });

EM_ASYNC_JS(void, host_wait, (int milliseconds),
            { await new Promise(function(done) { setTimeout(done, milliseconds); }); });

// The runtime ends the program by throwing its exit status out of the code that called exit, which follows this
// call. Resumed from a timer, that is a task of its own, whose end the page takes as the end it is; resumed from
// a promise, as every other wait here is, it would be a rejected promise, which Firefox reports as an error
// whatever the page says. (An async import that Asyncify resumes as this one chooses, hence the inner macro.)
_EM_JS(void, host_finish, __asyncjs__host_finish, (int unread),
       "{ return Asyncify.handleSleep(function (wakeUp) { Module.host.finish(unread); setTimeout(wakeUp, 0); }); }")

constexpr int standard_output = 1;
constexpr int standard_error = 2;

// -1 until the first clear asks whether the output is a terminal: always on the page; under node, as on POSIX.
int output_is_terminal = -1;

// The reason of the last host call that failed, by its name.
char host_reason[32];

// The system's words for the reasons a stream fails, as the POSIX program gives them.
const char* reason_text(const char* reason) {
    static const struct {
        const char* name;
        int number;
    } known[] = {{"EBADF", EBADF},   {"EISDIR", EISDIR}, {"ENOSPC", ENOSPC}, {"EPIPE", EPIPE}, {"EIO", EIO},
                 {"EACCES", EACCES}, {"EINVAL", EINVAL}, {"EFBIG", EFBIG},   {"ENXIO", ENXIO}, {"EDQUOT", EDQUOT}};
    for (const auto& k : known) {
        if (std::strcmp(reason, k.name) == 0) return std::strerror(k.number);
    }
    return reason;
}

}  // namespace

namespace platform {

const char* write_output(const char* bytes, std::size_t length) {
    if (host_write(standard_output, bytes, static_cast<int>(length), host_reason, sizeof host_reason) >= 0) {
        return nullptr;
    }
    return reason_text(host_reason);
}

Read read_input(char* buffer, std::size_t room) {
    const int n = host_read(buffer, static_cast<int>(room), host_reason, sizeof host_reason);
    if (n < 0) return {.failure = reason_text(host_reason)};
    return {.length = static_cast<std::size_t>(n)};
}

void clear_screen(bool last) {
    if (output_is_terminal < 0) output_is_terminal = host_is_terminal();
    if (output_is_terminal == 0) return;
    core::put_terminal_clear(last);
}

void show_output() { host_show_output(); }

PauseTiming pause_timing() { return output_is_terminal == 1 ? PauseTiming::screen : PauseTiming::calls_alone; }

// The page's or node's clock in milliseconds.
std::uint32_t clock_now() { return static_cast<std::uint32_t>(static_cast<unsigned long long>(emscripten_get_now())); }

void wait_for(std::uint32_t milliseconds) { host_wait(static_cast<int>(milliseconds)); }

bool interrupted() { return false; }  // none on the page; under node, the host's (console_platform.h)

void finish(std::size_t unread) { host_finish(static_cast<int>(unread)); }

void end_on_failure(const char* line, std::size_t length) {
    char ignored[32];
    host_write(standard_error, line, static_cast<int>(length), ignored, sizeof ignored);
    _exit(1);
}

}  // namespace platform
