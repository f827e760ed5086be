#include "page.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

// Every answer of the driver comes within this, or the test fails; the page's own steps wait at most 20 s.
constexpr int answer_deadline_ms = 40000;
// The first comes once the browser has started too, which a loaded machine may take a minute or more over.
constexpr int first_answer_deadline_ms = 120000;
// How long a screen may take to show what is expected. A fault that breaks every row of a table would have each
// row wait this out, and the suite run into its wall limit: so once a test has failed, its later waits look
// once; and once the waits of this suite have run out their deadlines for `suite_patience` in all, every later
// wait looks once too. A page that is broken for every test then fails its suite within about a minute.
constexpr auto screen_deadline = std::chrono::seconds(10);
constexpr auto suite_patience = std::chrono::seconds(30);
std::chrono::steady_clock::duration waited_out{};  // what the waits that ran out took, in all

// The end of a wait that begins now, and why it is now when it is.
std::chrono::steady_clock::time_point wait_end(std::string& why) {
    const auto now = std::chrono::steady_clock::now();
    if (testing::Test::HasFailure()) {
        why = " (looked once: the test had failed already)";
        return now;
    }
    if (waited_out >= suite_patience) {
        why = " (looked once: the suite's waits had run out their deadlines for " +
              std::to_string(suite_patience.count()) + " s already)";
        return now;
    }
    why = "";
    return now + screen_deadline;
}

// A wait that began at `begun` ran out: the failure says what it waited for, and how long.
void ran_out(std::chrono::steady_clock::time_point begun, const std::string& why, const std::string& what) {
    const auto took = std::chrono::steady_clock::now() - begun;
    waited_out += took;
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f",
                  static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()) / 1000);
    ADD_FAILURE() << "waited " << seconds << " s for " << what << why;
}

std::string without_trailing_blanks(std::string row) {
    while (!row.empty() && row.back() == ' ') row.pop_back();
    return row;
}

}  // namespace

namespace {

std::string engine_asked() {
    const char* engine = std::getenv("KORVANE2_PAGE_ENGINE");
    return engine != nullptr && *engine != '\0' ? engine : "chromium";
}

}  // namespace

Page::Page(const std::string& site) : engine_(engine_asked()) {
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
        execl(PYTHON_PATH, PYTHON_PATH, PAGE_DRIVER_PATH, site.c_str(), engine_.c_str(), static_cast<char*>(nullptr));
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
        // With WNOHANG, waitpid gives 0 while the driver still runs, which lets the deadline be
        // checked between short sleeps.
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
    // Closed only after the driver has ended, so that one still writing as it shuts down does not
    // meet a broken pipe.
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
    const int deadline_ms = answered_ ? answer_deadline_ms : first_answer_deadline_ms;
    answered_ = true;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadline_ms);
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
            ADD_FAILURE() << "the page driver gave no answer to \"" << line << "\" within " << deadline_ms << " ms";
            broken_ = true;
            return {};
        }
        pending_.append(buffer, static_cast<std::size_t>(n));
    }
}

Screen Page::screen() {
    Screen shown;
    for (const std::string& line : command("screen")) {
        // The leading bar marks a row, so a blank row still counts as one.
        if (line.rfind('|', 0) == 0) {
            shown.rows.push_back(without_trailing_blanks(line.substr(1)));
        } else if (line.rfind("cursor ", 0) == 0 && line != "cursor none") {
            std::sscanf(line.c_str(), "cursor %d %d", &shown.cursor_x, &shown.cursor_y);
        }
    }
    return shown;
}

template <class Wanted>
std::vector<std::string> Page::status_when(const Wanted& wanted, const std::string& what) {
    const auto begun = std::chrono::steady_clock::now();
    std::string why;
    const auto end = wait_end(why);
    for (;;) {
        std::vector<std::string> said = command("status");
        if (wanted(said) || broken_) return said;
        if (std::chrono::steady_clock::now() >= end) {
            std::string last;
            for (const std::string& line : said) last += (last.empty() ? "" : " / ") + line;
            ran_out(begun, why, "the page to say " + what + " (it said \"" + last + "\")");
            return said;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

std::vector<std::string> Page::status_once(const std::string& start) {
    return status_when(
        [&start](const std::vector<std::string>& said) { return !said.empty() && said[0].rfind(start, 0) == 0; },
        "a line beginning \"" + start + "\"");
}

std::vector<std::string> Page::status_becomes(const std::vector<std::string>& expected) {
    std::string what;
    for (const std::string& line : expected) what += (what.empty() ? "" : " / ") + line;
    return status_when([&expected](const std::vector<std::string>& said) { return said == expected; },
                       "\"" + what + "\"");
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
    const auto begun = std::chrono::steady_clock::now();
    std::string why;
    const auto end = wait_end(why);
    for (;;) {
        Screen shown = screen();
        const bool cursor_right = shown.cursor_x == cursor_x && shown.cursor_y == cursor_y;
        if ((shown.rows == rows && cursor_right) || broken_) return shown;
        if (std::chrono::steady_clock::now() >= end) {
            // The first row that differs, else the cursor
            std::string what = "the cursor at " + std::to_string(cursor_x) + ", " + std::to_string(cursor_y) +
                               " (it was at " + std::to_string(shown.cursor_x) + ", " + std::to_string(shown.cursor_y) +
                               ")";
            for (std::size_t y = 0; y < std::max(rows.size(), shown.rows.size()); ++y) {
                const std::string wanted = y < rows.size() ? rows[y] : "",
                                  seen = y < shown.rows.size() ? shown.rows[y] : "";
                if (wanted != seen) {
                    what = "row " + std::to_string(y) + " to read \"" + wanted + "\" (it read \"" + seen + "\")";
                    break;
                }
            }
            ran_out(begun, why, "the screen's " + what);
            return shown;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

bool Page::shows(const std::string& viewport) {
    const std::vector<std::string> answer = command("viewport " + viewport);
    if (answer.empty()) return true;
    std::printf("%s, %s: %s\n", engine_.c_str(), viewport.c_str(), answer[0].c_str());
    return false;
}

const char* Page::not_here(const std::map<std::string, const char*>& chromium_only) const {
    if (engine_ == "chromium") return nullptr;
    const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    auto found = chromium_only.find(engine_ + ":" + name);
    if (found == chromium_only.end()) found = chromium_only.find(name);
    return found == chromium_only.end() ? nullptr : found->second;
}
