// The ways a person or a shell ends a program on a terminal by a signal: a key the terminal makes a signal of, or
// kill. One table for every program that runs on a terminal (the POSIX program, `node korvane2.js`).
#ifndef KORVANE2_TESTS_SIGNAL_ENDINGS_H
#define KORVANE2_TESTS_SIGNAL_ENDINGS_H

#include <gtest/gtest.h>
#include <signal.h>

#include <ostream>
#include <string>

struct Ending {
    const char* name;
    const char* keys;  // typed, or else
    int sent;          // sent with kill
    int signal;
    const char* echo;  // what the terminal echoes of the keys
};

inline void PrintTo(const Ending& e, std::ostream* os) { *os << e.name; }

inline const Ending signal_endings[] = {{"ctrl_c", "\x03", 0, SIGINT, "^C"},
                                        {"ctrl_backslash", "\x1c", 0, SIGQUIT, "^\\"},
                                        {"sigterm", "", SIGTERM, SIGTERM, ""},
                                        {"sighup", "", SIGHUP, SIGHUP, ""}};

inline std::string ending_name(const testing::TestParamInfo<Ending>& info) { return info.param.name; }

#endif
