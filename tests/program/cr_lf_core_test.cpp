// The console's core as a platform whose text ends its lines in CR LF has it (MS-DOS, here with its smaller
// buffers), on a platform of the test's own that keeps what it is given: every newline goes out as CR LF,
// wherever it falls in the pieces the core translates. Built with every array index checked, so that a piece
// that runs one byte past the core's room for it stops the test, though what is written would look right.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "console.h"
#include "console_platform.h"

namespace {

std::string written;

std::string with_cr_lf(const std::string& text) {
    std::string lines;
    for (const char c : text) lines += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return lines;
}

}  // namespace

namespace platform {
void write_output(const char* bytes, std::size_t length) { written.append(bytes, length); }
std::size_t read_input(char*, std::size_t) { return 0; }
void clear_screen(bool) {}
void show_output() {}
void finish(std::size_t) {}
void end_on_failure(const char* line, std::size_t length) {
    ADD_FAILURE() << std::string(line, length);
    std::abort();
}
}  // namespace platform

bool console_pause_over() { return false; }

static_assert(platform::lines_end_in_cr_lf);

// A newline at every place of a piece: newlines alone, after an odd or an even number of other characters, and
// in a line of every length up to a piece and a half.
TEST(CrLfCore, EveryNewlineGoesOutAsCrLfWhereverItFalls) {
    std::vector<std::string> texts;
    for (const std::size_t lead : {0, 1, 2, 3}) texts.push_back(std::string(lead, 'x') + std::string(3000, '\n'));
    std::string lines;
    for (std::size_t length = 0; length < 1536; length += 7) lines += std::string(length, 'y') + '\n';
    texts.push_back(lines);
    for (const std::string& text : texts) {
        written.clear();
        console_put(text.data(), text.size());
        console_flush();
        EXPECT_EQ(written, with_cr_lf(text)) << "a text of " << text.size() << " characters";
    }
}
