#include "page.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

// Every answer of the driver comes within this, or the test fails; the page's own steps wait at most 20 s.
constexpr int answer_deadline_ms = 40000;
// How long a screen may take to show what is expected.
constexpr auto screen_deadline = std::chrono::seconds(10);

std::string without_trailing_blanks(std::string row) {
    while (!row.empty() && row.back() == ' ') row.pop_back();
    return row;
}

}  // namespace

Page::Page(const std::string& site) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe";
        broken_ = true;
        return;
    }
    pid_ = fork();
    if (pid_ == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        execl(PYTHON_PATH, PYTHON_PATH, PAGE_DRIVER_PATH, site.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    to_driver_ = in[1];
    from_driver_ = out[0];
    signal(SIGPIPE, SIG_IGN);  // a driver that died is reported, not a reason to die
}

Page::~Page() {
    if (to_driver_ >= 0) close(to_driver_);  // the driver ends at the end of its input, and closes the browser
    if (pid_ > 0) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        int status;
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > end) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                ADD_FAILURE() << "the page driver did not end";
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    if (from_driver_ >= 0) close(from_driver_);
}

std::vector<std::string> Page::command(const std::string& line) {
    std::vector<std::string> answer;
    if (broken_) return answer;
    const std::string sent = line + "\n";
    if (write(to_driver_, sent.data(), sent.size()) != static_cast<ssize_t>(sent.size())) {
        ADD_FAILURE() << "the page driver took no command: " << line;
        broken_ = true;
        return answer;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(answer_deadline_ms);
    for (;;) {
        for (std::size_t at; (at = pending_.find('\n')) != std::string::npos;) {
            std::string got = pending_.substr(0, at);
            pending_.erase(0, at + 1);
            if (got == "end") return answer;
            if (got.rfind("error ", 0) == 0) {
                ADD_FAILURE() << "the page driver failed at \"" << line << "\": " << got.substr(6);
                broken_ = true;
                return {};
            }
            answer.push_back(got);
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd ready{from_driver_, POLLIN, 0};
        char buffer[65536];
        ssize_t n = 0;
        if (left.count() > 0 && poll(&ready, 1, static_cast<int>(left.count())) > 0) {
            n = read(from_driver_, buffer, sizeof buffer);
        }
        if (n <= 0 || pending_.size() > (1 << 24)) {
            ADD_FAILURE() << "the page driver gave no answer to \"" << line << "\" within " << answer_deadline_ms
                          << " ms";
            broken_ = true;
            return {};
        }
        pending_.append(buffer, static_cast<std::size_t>(n));
    }
}

Screen Page::screen() {
    Screen shown;
    for (const std::string& line : command("screen")) {
        if (line.rfind('|', 0) == 0) {
            shown.rows.push_back(without_trailing_blanks(line.substr(1)));
        } else if (line.rfind("cursor ", 0) == 0 && line != "cursor none") {
            std::sscanf(line.c_str(), "cursor %d %d", &shown.cursor_x, &shown.cursor_y);
        }
    }
    return shown;
}

template <class Wanted>
std::vector<std::string> Page::status_when(const Wanted& wanted) {
    const auto end = std::chrono::steady_clock::now() + screen_deadline;
    for (;;) {
        std::vector<std::string> said = command("status");
        if (wanted(said) || broken_ || std::chrono::steady_clock::now() > end) return said;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

std::vector<std::string> Page::status_once(const std::string& start) {
    return status_when(
        [&start](const std::vector<std::string>& said) { return !said.empty() && said[0].rfind(start, 0) == 0; });
}

std::vector<std::string> Page::status_becomes(const std::vector<std::string>& expected) {
    return status_when([&expected](const std::vector<std::string>& said) { return said == expected; });
}

Place Page::where(const std::string& text) {
    Place place;
    const std::vector<std::string> said = command("where " + text);
    if (said.size() != 1) return place;
    place.said = said[0];
    const std::string words = said[0].substr(std::min(said[0].size(), text.size() + 2));
    place.shown = words.rfind("not shown", 0) != 0;
    place.in_view = words.rfind("in view", 0) == 0;
    const std::size_t numbers = words.find(", ");
    if (place.shown && numbers != std::string::npos) {
        std::sscanf(words.c_str() + numbers + 2, "%lf,%lf to %lf,%lf", &place.left, &place.top, &place.right,
                    &place.bottom);
    }
    return place;
}

Screen Page::wait_for(const std::vector<std::string>& rows, int cursor_x, int cursor_y) {
    const auto end = std::chrono::steady_clock::now() + screen_deadline;
    for (;;) {
        Screen shown = screen();
        const bool cursor_right = shown.cursor_x == cursor_x && shown.cursor_y == cursor_y;
        if ((shown.rows == rows && cursor_right) || broken_ || std::chrono::steady_clock::now() > end) return shown;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}
