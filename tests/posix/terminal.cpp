/*
 * Runs a program on a pseudo-terminal and keeps a libvterm screen of what it shows there, so a
 * test can act as the person at the keyboard and look at the result. start() comes first: it forks
 * the child and sets up the descriptors the other calls use. From then on pump() does the reading
 * of the terminal and the output pipes, and typing and waiting loop on it, so the program is not
 * held up by a full terminal while a test waits. Job control goes through a helper shell, which
 * reports state changes on a pipe of its own. Two free functions at the end split a log of writes
 * and render bytes on a fresh screen.
 */
#include "terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

#include "run_program.h"

namespace {

// Each wait counts this from its own start, so put_in_background_running, which waits twice, can
// take up to twice as long.
constexpr auto patience = std::chrono::seconds(20);

// The search resumes one byte after each match, so overlapping matches count: "aa" is found twice
// in "aaa".
std::size_t occurrences(const std::string& haystack, std::string_view needle) {
    std::size_t n = 0;
    for (std::size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++n;
    return n;
}

// Trailing spaces are cut, so a row the program padded with spaces reads the same as one it left
// short.
std::string row_text(VTermScreen* screen, int r) {
    char text[4 * screen_columns];
    // The end row and end column of a VTermRect are exclusive, so r to r + 1 is a single row.
    const std::size_t n = vterm_screen_get_text(screen, text, sizeof text, VTermRect{r, r + 1, 0, screen_columns});
    std::string s(text, n);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace

// The screen starts out dirty, bold white on blue with text left on it, so a program that counts
// on a blank screen shows it in the rows and cells. The dirt goes straight into vterm_ and not
// into output_, which holds only what came from the terminal.
Terminal::Terminal() : vterm_(vterm_new(screen_rows, screen_columns)) {
    vterm_set_utf8(vterm_, 0);
    screen_ = vterm_obtain_screen(vterm_);
    vterm_screen_reset(screen_, 1);
    // Escape sequences count from 1 and row() from 0: "5;20H" puts the second text in row 4,
    // column 19.
    const std::string dirt = "\x1b[1;37;44m\x1b[2J\x1b[Hleft over from before\r\n\x1b[5;20Hmore of it";
    vterm_input_write(vterm_, dirt.data(), dirt.size());
}

Terminal::~Terminal() {
    if (child_ > 0) {
        // forkpty makes the child a session and group leader, so the negative pid reaches its
        // whole process group. The check above matters: with child_ at -1 this would signal
        // process 1.
        kill(-child_, SIGKILL);
        waitpid(child_, nullptr, 0);
    }
    // The job is killed by its own pid, since a job under job control can be in another process
    // group than its shell.
    if (job_ > 0) kill(job_, SIGKILL);
    if (master_ >= 0) close(master_);
    if (report_ >= 0) close(report_);
    if (input_ >= 0) close(input_);
    for (const Pipe& p : pipes_) {
        if (p.fd >= 0) close(p.fd);
    }
    vterm_free(vterm_);
}

void Terminal::start(Start how) {
    winsize size{};
    size.ws_row = screen_rows;
    size.ws_col = screen_columns;
    int report[2] = {-1, -1}, input[2] = {-1, -1}, output[2] = {-1, -1}, error[2] = {-1, -1};
    const auto open_pipe = [](bool wanted, int (&ends)[2]) {
        // Close-on-exec keeps the program from inheriting the spare ends. A write end left open
        // there would hold back the end of file. The copies dup2 makes at 0, 1 and 2 don't carry
        // the flag.
        if (wanted && pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe: " + std::string(strerror(errno)));
    };
    open_pipe(how.as_job, report);
    open_pipe(how.input_piped, input);
    open_pipe(how.output_piped, output);
    open_pipe(how.error_piped, error);
    child_ = forkpty(&master_, nullptr, nullptr, &size);
    if (child_ < 0) throw std::runtime_error(std::string("forkpty: ") + std::strerror(errno));
    if (child_ == 0) {
        // An ignored signal stays ignored across exec, so what the test runner ignores would
        // otherwise pass to the program. The signal to ignore is set after this loop, or the loop
        // would undo it.
        for (const int s : {SIGPIPE, SIGINT, SIGTERM, SIGQUIT, SIGHUP, SIGTSTP}) signal(s, SIG_DFL);
        if (how.ignored_signal != 0) signal(how.ignored_signal, SIG_IGN);
        const rlimit no_core{0, 0};  // SIGQUIT dumps no core into the build folder
        setrlimit(RLIMIT_CORE, &no_core);
        if (how.write_log != nullptr || how.failing_write != 0) {
            setenv("LD_PRELOAD", WRITE_LOG_PATH, 1);
            if (how.write_log != nullptr) setenv("KORVANE2_WRITE_LOG", how.write_log, 1);
            if (how.failing_write != 0) setenv("KORVANE2_FAILING_WRITE", std::to_string(how.failing_write).c_str(), 1);
            setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1);  // a sanitized program comes first otherwise
        }
        // The flag belongs to the open terminal, which descriptors 0, 1 and 2 share, so output
        // becomes nonblocking too. It must be set before the redirections below, or it would land
        // on the pipe instead.
        if (how.nonblocking) fcntl(STDIN_FILENO, F_SETFL, fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
        if (how.input_piped) dup2(input[0], STDIN_FILENO);
        if (how.output_piped) dup2(output[1], STDOUT_FILENO);
        if (how.error_piped) dup2(error[1], STDERR_FILENO);
        // Each later redirection of the input replaces an earlier one, so input_path wins over
        // input_fd, and that over input_piped.
        if (how.input_fd >= 0) dup2(how.input_fd, STDIN_FILENO);
        if (how.input_path != nullptr) {
            const int file = open(how.input_path, O_RDONLY);
            if (file < 0) _exit(126);
            dup2(file, STDIN_FILENO);
            close(file);
        }
        if (how.as_job) {
            dup2(report[1], 3);
            // Room for the name, two options, the program's path and the null pointer that ends
            // the list.
            const char* arguments[5] = {"job_shell"};
            int n = 1;
            if (how.in_background) arguments[n++] = "--background";
            if (how.tostop) arguments[n++] = "--tostop";
            arguments[n++] = korvane2_path();
            execv(JOB_SHELL_PATH, const_cast<char* const*>(arguments));
        } else {
            execl(korvane2_path(), "korvane2", static_cast<char*>(nullptr));
        }
        // Reached only if exec failed. _exit skips the exit handlers and buffered output copied
        // from the test process.
        _exit(127);
    }
    // pump() reads until nothing is left and type() writes until the terminal is full; both need
    // the call to return with EAGAIN there.
    fcntl(master_, F_SETFL, O_NONBLOCK);
    if (how.input_piped) {
        close(input[0]);
        input_ = input[1];
    }
    const auto take_pipe = [](bool piped, const int (&ends)[2], Pipe& p) {
        if (!piped) return;
        // The parent must give up its copy of the write end, or pump() would never see the end of
        // the pipe.
        close(ends[1]);
        p.fd = ends[0];
        fcntl(p.fd, F_SETFL, O_NONBLOCK);
    };
    take_pipe(how.output_piped, output, pipes_[0]);
    take_pipe(how.error_piped, error, pipes_[1]);
    if (how.as_job) {
        close(report[1]);
        report_ = report[0];
        fcntl(report_, F_SETFL, O_NONBLOCK);
        if (!wait_for_job("started")) throw std::runtime_error("the job shell did not start the program");
        // "started " is 8 characters long, and wait_for_job has made sure the whole line is here:
        // "started 4242" gives 4242.
        job_ = static_cast<pid_t>(std::stol(reports_.substr(reports_.rfind("started ") + 8)));
    }
}

// Takes reports in order and each one once: reports_taken_ moves past the matched line, and lines
// before it are skipped. After "started 12" and its newline it is 11, so waiting for the same
// state again needs a new report. A match without its newline yet is not taken, as the rest of the
// line may still be on its way.
testing::AssertionResult Terminal::wait_for_job(std::string_view state) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        const std::size_t at = reports_.find(state, reports_taken_);
        const std::size_t end = at == std::string::npos ? at : reports_.find('\n', at);
        if (end != std::string::npos) {
            reports_taken_ = end + 1;
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return testing::AssertionFailure() << "waited for the job to be \"" << state << "\"; the job shell said:\n"
                                               << reports_ << "The screen:\n"
                                               << screen();
        }
        pump(std::chrono::milliseconds(10));
        char buffer[256];
        const ssize_t n = read(report_, buffer, sizeof buffer);
        if (n > 0) reports_.append(buffer, static_cast<std::size_t>(n));
    }
    pump(std::chrono::milliseconds(10));  // what the program wrote before it changed state, rendered
    return testing::AssertionSuccess();
}

// child_ is the job shell only after a start with as_job; otherwise the signal would go to the
// program itself.
void Terminal::foreground() { kill(child_, SIGUSR1); }

testing::AssertionResult Terminal::put_in_background_running() {
    // The third field of /proc/PID/stat is the state: S while the job sleeps, and it sleeps only in its read.
    const std::string stat = "/proc/" + std::to_string(job_) + "/stat";
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        std::ifstream file(stat);
        const std::string line((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // The name stands in parentheses and may hold spaces or a parenthesis itself, so the last
        // one marks its end: "4242 (a) b) S 1" still gives S.
        const std::size_t name_end = line.rfind(')');
        if (name_end != std::string::npos && line.compare(name_end, 3, ") S") == 0) break;
        if (std::chrono::steady_clock::now() > deadline) {
            return testing::AssertionFailure() << "the job never waited for input: " << line;
        }
        pump(std::chrono::milliseconds(5));
    }
    kill(child_, SIGUSR2);
    return wait_for_job("background");
}

void Terminal::send(std::string_view bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        // A pipe may take only part of the bytes, so the rest is sent from where the last write
        // ended.
        const ssize_t n = write(input_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno != EINTR) throw std::runtime_error(std::string("sending: ") + std::strerror(errno));
        if (n > 0) done += static_cast<std::size_t>(n);
    }
}

void Terminal::end_input() {
    close(input_);
    // The destructor would otherwise close this number again, when it may belong to another file.
    input_ = -1;
}

// The keys pass through the terminal's line handling, so "\x03" can arrive as SIGINT instead of a
// byte, depending on the mode the program has set.
void Terminal::type(std::string_view keys) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    std::size_t done = 0;
    while (done < keys.size()) {
        if (std::chrono::steady_clock::now() > deadline) {
            throw std::runtime_error("the terminal took no more keys. The screen:\n" + screen());
        }
        const ssize_t n = write(master_, keys.data() + done, keys.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            throw std::runtime_error(std::string("typing: ") + std::strerror(errno));
        } else {
            // The terminal's input is full. Reading its output meanwhile lets a program that is
            // blocked on writing go on and take more keys.
            pump(std::chrono::milliseconds(10));
        }
    }
}

// Waits at most the given time for something to read, then takes all there is. False means the
// terminal and both pipes have ended; the call that returns it may still have brought in the last
// bytes.
bool Terminal::pump(std::chrono::milliseconds wait) {
    if (closed_ && pipes_[0].fd < 0 && pipes_[1].fd < 0) return false;
    // poll skips negative descriptors, so streams that have ended or were never piped need no case
    // of their own.
    pollfd ready[3] = {{closed_ ? -1 : master_, POLLIN, 0}, {pipes_[0].fd, POLLIN, 0}, {pipes_[1].fd, POLLIN, 0}};
    poll(ready, 3, static_cast<int>(wait.count()));
    char buffer[65536];
    while (!closed_) {
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n > 0) {
            output_.append(buffer, static_cast<std::size_t>(n));
            vterm_input_write(vterm_, buffer, static_cast<std::size_t>(n));
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            break;
        } else {
            closed_ = true;  // EIO: the program's side is closed, and all it wrote has been read
        }
    }
    for (Pipe& p : pipes_) {
        while (p.fd >= 0) {
            const ssize_t n = read(p.fd, buffer, sizeof buffer);
            if (n > 0) {
                p.bytes.append(buffer, static_cast<std::size_t>(n));
            } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
                break;
            } else {
                close(p.fd);  // the end of the pipe: every writer has closed it
                p.fd = -1;
            }
        }
    }
    return !closed_ || pipes_[0].fd >= 0 || pipes_[1].fd >= 0;
}

// The stream must be the member pump() appends to, not a copy, or the count would never change.
// Occurrences count from the start of the stream: to wait for a second prompt, pass 2.
testing::AssertionResult Terminal::wait_for(const std::string& stream, std::string_view text, int times) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (occurrences(stream, text) < static_cast<std::size_t>(times)) {
        if (std::chrono::steady_clock::now() > deadline || !pump(std::chrono::milliseconds(20))) {
            // The last pump() may have delivered the text and returned false, so count once more
            // before failing.
            if (occurrences(stream, text) >= static_cast<std::size_t>(times)) break;
            return testing::AssertionFailure() << "waited for \"" << text << "\" " << times << " times; saw "
                                               << occurrences(stream, text) << ". The screen:\n"
                                               << screen() << "The output pipe held:\n"
                                               << pipes_[0].bytes;
        }
    }
    return testing::AssertionSuccess();
}

// Reads everything to its end before reaping, so the streams are complete when this succeeds. The
// status is in the form of waitpid, to be read with WIFEXITED or WIFSIGNALED.
testing::AssertionResult Terminal::wait_for_exit(int& status) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (pump(std::chrono::milliseconds(20))) {
        if (std::chrono::steady_clock::now() > deadline) {
            return testing::AssertionFailure() << "the program did not end. The screen:\n" << screen();
        }
    }
    for (;;) {
        // WNOHANG keeps the deadline in force; a plain waitpid could block for good.
        const pid_t ended = waitpid(child_, &status, WNOHANG);
        if (ended == child_) break;
        if (ended < 0 || std::chrono::steady_clock::now() > deadline) {
            return testing::AssertionFailure() << "the program closed the terminal but did not end";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The pid is reaped and may be given to another process, so the destructor must not signal it.
    child_ = -1;
    return testing::AssertionSuccess();
}

std::string Terminal::row(int r) const { return row_text(screen_, r); }

VTermPos Terminal::cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &pos);
    return pos;
}

VTermScreenCell Terminal::cell(int r, int c) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell);
    return cell;
}

std::string Terminal::screen() const {
    std::string all;
    for (int r = 0; r < screen_rows; ++r) all += "|" + row(r) + "\n";
    const VTermPos at = cursor();
    return all + "cursor at row " + std::to_string(at.row) + ", column " + std::to_string(at.col) + "\n";
}

// Each record is a decimal length, a newline and that many bytes, with nothing between records, so
// the bytes may hold newlines themselves. "5\nhello3\nabc" gives "hello", then goes on at 7 and
// gives "abc". A file that can't be opened gives no writes, and a last length without its newline
// is dropped.
std::vector<std::string> read_write_log(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::string> writes;
    for (std::size_t at = 0; at < log.size();) {
        const std::size_t newline = log.find('\n', at);
        if (newline == std::string::npos) break;
        const std::size_t length = std::stoul(log.substr(at, newline - at));
        writes.push_back(log.substr(newline + 1, length));
        at = newline + 1 + length;
    }
    return writes;
}

// Unlike the screen of a Terminal, this one starts blank. The size and the UTF-8 setting are the
// same, so the rows can be compared with those of row().
std::vector<std::string> render(std::string_view bytes) {
    VTerm* vterm = vterm_new(screen_rows, screen_columns);
    vterm_set_utf8(vterm, 0);
    VTermScreen* screen = vterm_obtain_screen(vterm);
    vterm_screen_reset(screen, 1);
    vterm_input_write(vterm, bytes.data(), bytes.size());
    std::vector<std::string> rows;
    for (int r = 0; r < screen_rows; ++r) rows.push_back(row_text(screen, r));
    vterm_free(vterm);
    return rows;
}
