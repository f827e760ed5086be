// A process's state as Linux's /proc gives it, for the tests that ask whether a program waits asleep.
#ifndef KORVANE2_TESTS_PROCESS_STATE_H
#define KORVANE2_TESTS_PROCESS_STATE_H

#include <sys/types.h>

#include <chrono>
#include <fstream>
#include <string>

// 'R' running or waiting for a processor, 'S' asleep, 'Z' ended and not yet waited for; 0 once it is gone.
inline char process_state(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) return 0;
    return line[line.rfind(')') + 2];
}

// Whether a process, looked at every few milliseconds, is seen asleep for a tenth of a second on end: a wait by
// the clock is, a loop that reads the clock until it is over never is, however loaded the machine, and a yield
// of a moment to the event loop is too short to count.
class SleepWatch {
public:
    explicit SleepWatch(pid_t pid) : pid_(pid) {}
    // One look; returns the process's state.
    char look() {
        const char state = process_state(pid_);
        const auto now = std::chrono::steady_clock::now();
        if (state != 'S') {
            asleep_ = false;
        } else if (!asleep_) {
            asleep_ = true;
            since_ = now;
        } else if (now - since_ >= std::chrono::milliseconds(100)) {
            slept_ = true;
        }
        return state;
    }
    bool slept() const { return slept_; }

private:
    pid_t pid_;
    bool asleep_ = false, slept_ = false;
    std::chrono::steady_clock::time_point since_;
};

#endif
