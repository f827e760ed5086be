// The program against hostile surroundings, through the built binary: input that ends anywhere, streams that
// cannot be read or written, lines of hundreds of megabytes, and every byte value where a letter or a number
// should be.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "dialogue_texts.h"
#include "run_program.h"

namespace {

TEST(EndOfInput, AtEveryPointOfACycle) {
    // The line 112.345b is answered once its letter is in; 1e+2i (speed 100) once its letter is in. Cut anywhere
    // before that, the program ends at once with the banner, status 0.
    const std::string input = "112.345b\n1e+2i\n";
    const std::string indy_100 = report("Indy/Brickyard", "100.000", "90.681");
    for (std::size_t cut = 0; cut <= input.size(); ++cut) {
        SCOPED_TRACE("input cut after " + std::to_string(cut) + " characters");
        std::vector<std::string> answers;
        if (cut >= 8) answers.push_back(bristol_112);
        if (cut >= 14) answers.push_back(indy_100);
        const Outcome run = run_korvane2(input.substr(0, cut));
        EXPECT_EQ(run.out, dialogue(answers));
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
    }
}

#ifndef _WIN32  // the Windows harness sends its input whole
TEST(SlowInput, NumberSplitAcrossReadsIsReadWhole) {
    // Typed slowly, a number arrives in pieces, each its own read: the read must wait for the rest, not end the
    // number at the end of a piece.
    const Outcome run = run_korvane2_in_pieces({"11", "2.3", "45", "e", "+", "1", "b\n", "+", ".", "5b\n"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, dialogue({report("Bristol", "1123.450", "1.799"), report("Bristol", "0.500", "4041.598")}));
}

#endif

// Input longer than one read, from a file and from a pipe: the program reads at most 64 KiB at a time. The end of
// the first read from the file cuts a number, which the second read completes; that read is 4 bytes short of
// 64 KiB, and its end cuts another number, which the third completes. Nothing read is lost or read twice.
TEST(LongInput, NumbersCutByTheEndsOfReadsAreReadWhole) {
    std::string input = std::string(64 * 1024 - 4, ' ') + "112.345b\n";
    input += std::string(2 * 64 * 1024 - 4 - 2 - input.size(), ' ') + "200i\n" + std::string(1000, ' ') + "1b\n";
    const std::string answers =
        dialogue({bristol_112, report("Indy/Brickyard", "200.000", "45.340"), report("Bristol", "1.000", "2020.799")});
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(input.data(), 1, input.size(), file), input.size());
    std::fflush(file);
    std::rewind(file);
    const Outcome from_file = run_korvane2("", {Stream::shared, nullptr, fileno(file)});
    std::fclose(file);
    EXPECT_EQ(from_file.status, 0);
    EXPECT_EQ(from_file.err, "");
    EXPECT_TRUE(from_file.out == answers) << "from a file";
    const Outcome from_pipe = run_korvane2(input);
    EXPECT_TRUE(from_pipe.out == answers) << "from a pipe";
}

struct Failure {
    const char* name;
    Stream in;
    Stream out;
    const char* message;  // the whole message, with the system's reason
};

TEST(Failures, UnusableStreamsEndWithAMessageAndStatus1) {
#if defined(KORVANE2_UNDER_NODE)
    // node opens /dev/null for a standard stream that it finds closed, so a closed stream is none of its failures;
    // and it ignores SIGPIPE, so a pipe without a reader is one.
    const Failure cases[] = {
        {"input a directory", {Stream::file, "/"}, {}, "korvane2: cannot read the standard input: Is a directory\n"},
        {"output full",
         {},
         {Stream::file, "/dev/full"},
         "korvane2: cannot write the standard output: No space left on device\n"},
        {"output a pipe without a reader",
         {},
         {Stream::broken_pipe},
         "korvane2: cannot write the standard output: Broken pipe\n"},
    };
#elif !defined(_WIN32)
    const Failure cases[] = {
        {"input closed", {Stream::closed}, {}, "korvane2: cannot read the standard input: Bad file descriptor\n"},
        {"input a directory", {Stream::file, "/"}, {}, "korvane2: cannot read the standard input: Is a directory\n"},
        {"output full",
         {},
         {Stream::file, "/dev/full"},
         "korvane2: cannot write the standard output: No space left on device\n"},
        {"output closed", {}, {Stream::closed}, "korvane2: cannot write the standard output: Bad file descriptor\n"},
    };
#else
    // A pipe whose reader has gone is one more failure on Windows, which has no SIGPIPE. The reasons are the
    // system's words as Wine gives them, which runs these tests; its drive Z: is this machine's own root, so that
    // the full disk is /dev/full.
    const Failure cases[] = {
        {"input closed", {Stream::closed}, {}, "korvane2: cannot read the standard input: Invalid handle\n"},
        {"input a directory",
         {Stream::file, "C:\\windows"},
         {},
         "korvane2: cannot read the standard input: Invalid function\n"},
        {"output full", {}, {Stream::file, "Z:\\dev\\full"}, "korvane2: cannot write the standard output: Disk full\n"},
        {"output closed", {}, {Stream::closed}, "korvane2: cannot write the standard output: Invalid handle\n"},
        {"output a pipe without a reader",
         {},
         {Stream::broken_pipe},
         "korvane2: cannot write the standard output: Pipe closed\n"},
    };
#endif
    for (const Failure& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome run = run_korvane2("112.345b\nq\n", c.in, c.out);
        EXPECT_EQ(run.err, c.message);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.signal, 0);
    }
}

// Into a pipe or a file there is no screen for the banner to stay on: a short batch run, ended by q or by the end
// of its input, waits on no clock. Timed against a run that ends at its first write, before any pause, so that
// what a start costs (under Wine, node or an emulator) counts on neither side; each the fastest of its runs, five
// at least, then more until the difference is below a batch run's ceiling or 20 s have passed: a loaded machine's
// lateness falls out once the load lets up, while a wait of the banner's moment never does. The difference is the
// pause's million calls, below that ceiling, which is below what any wait of the screen's moment would add.
TEST(NoScreen, ABatchRunEndsWithoutWaitingOnTheClock) {
    const auto took = [](const char* input, Stream out) {
        const auto began = std::chrono::steady_clock::now();
        run_korvane2(input, {}, out);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    };
#if defined(KORVANE2_UNDER_NODE)
    const Stream unwritable{Stream::broken_pipe};  // node writes a closed stream to /dev/null
#else
    const Stream unwritable{Stream::closed};
#endif
    for (const char* input : {"q\n", "112.345b\n"}) {
        for (const Stream& out : {Stream{}, Stream{Stream::file, "korvane2-batch-output.txt"}}) {
            double start_and_end = 1e9, batch = 1e9;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            for (int runs = 0; runs < 5 || (batch - start_and_end >= batch_pause_longest_seconds &&
                                            std::chrono::steady_clock::now() < deadline);
                 ++runs) {
                start_and_end = std::min(start_and_end, took("q\n", unwritable));
                batch = std::min(batch, took(input, out));
            }
            EXPECT_LT(batch - start_and_end, batch_pause_longest_seconds) << input;
        }
    }
    std::remove("korvane2-batch-output.txt");
}

#ifndef _WIN32
TEST(Failures, InputThatCannotBeReadStillShowsTheMenuFirst) {
    const Outcome run = run_korvane2("", {Stream::file, "/"});
    EXPECT_EQ(run.out, menu);
}

#ifndef KORVANE2_UNDER_NODE
TEST(Failures, ClosedPipeEndsTheProgramBySigpipe) {
    const Outcome run = run_korvane2("112.345b\nq\n", {}, {Stream::broken_pipe});
    EXPECT_EQ(run.signal, SIGPIPE);
    EXPECT_EQ(run.err, "");
}
#endif

// The output a dialogue should give, as pieces each repeated some number of times, compared with the real
// output as it streams by, so that neither is ever held whole. At the first byte that differs it says where, and
// shows both texts from there, after the bytes they had in common just before.
class ExpectedStream {
public:
    void add(std::string text, std::size_t times = 1) { pieces_.push_back({std::move(text), times}); }

    void compare(std::string_view got) {
        if (differs()) {  // more of what came instead, for the verdict
            got_instead_ += got.substr(0, context - std::min(context, got_instead_.size()));
            return;
        }
        while (!got.empty()) {
            if (piece_ == pieces_.size()) return differ_at(0, got);  // more output than expected
            const Piece& p = pieces_[piece_];
            const std::size_t n = std::min(got.size(), p.text.size() - offset_);
            const std::size_t same =
                static_cast<std::size_t>(std::mismatch(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(n),
                                                       p.text.begin() + static_cast<std::ptrdiff_t>(offset_))
                                             .first -
                                         got.begin());
            remember(got.substr(0, same));
            if (same < n) return differ_at(same, got);
            got.remove_prefix(n);
            position_ += n;
            offset_ += n;
            if (offset_ == p.text.size()) {
                offset_ = 0;
                if (++repeat_ == p.times) {
                    repeat_ = 0;
                    ++piece_;
                }
            }
        }
    }

    bool differs() const { return differs_; }

    // Empty when the output matched to its end, else where it went wrong.
    std::string verdict() const {
        if (differs_) {
            return "output differs at byte " + std::to_string(position_) + ", after \"" + shown(common_) +
                   "\": expected \"" + shown(expected_from(piece_, repeat_, offset_)) + "\", got \"" +
                   shown(got_instead_) + "\"";
        }
        if (piece_ != pieces_.size()) {
            return "output ended early, after " + std::to_string(position_) + " bytes, \"" + shown(common_) +
                   "\": expected \"" + shown(expected_from(piece_, repeat_, offset_)) + "\" next";
        }
        return "";
    }

private:
    static constexpr std::size_t context = 48;  // bytes shown of each text

    struct Piece {
        std::string text;
        std::size_t times;
    };

    void differ_at(std::size_t same, std::string_view got) {
        position_ += same;
        offset_ += same;
        differs_ = true;
        got_instead_ = std::string(got.substr(same, context));
    }

    // The last bytes that both texts had.
    void remember(std::string_view same) {
        common_ += same.substr(same.size() - std::min(same.size(), context));
        if (common_.size() > context) common_.erase(0, common_.size() - context);
    }

    // Up to `context` bytes of the expected output from a point in it.
    std::string expected_from(std::size_t piece, std::size_t repeat, std::size_t offset) const {
        std::string text;
        while (text.size() < context && piece < pieces_.size()) {
            text += pieces_[piece].text.substr(offset, context - text.size());
            offset = 0;
            if (++repeat == pieces_[piece].times) {
                repeat = 0;
                ++piece;
            }
        }
        return text;
    }

    // A text with its control characters written as escapes, to be read in a test's report.
    static std::string shown(std::string_view text) {
        std::string out;
        for (const char c : text) {
            if (c == '\n') {
                out += "\\n";
            } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == '"' || c == '\\') {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned char>(c));
                out += escape;
            } else {
                out += c;
            }
        }
        return out;
    }

    std::vector<Piece> pieces_;
    std::size_t piece_ = 0, repeat_ = 0, offset_ = 0, position_ = 0;
    bool differs_ = false;
    std::string common_, got_instead_;
};

// Streams one line of `length` bytes, each made by fill, then the line 112.345b, through the program, and
// measures its peak memory once it has answered that last line. Once gave_up() says the output has gone wrong,
// the input ends there and then, so that the test fails at once rather than at the deadline.
Outcome stream_line(std::size_t length, const std::function<char()>& fill, const Consumer& consume,
                    const std::function<bool()>& gave_up) {
    const std::string tail = "\n112.345b\n";
    const std::string last_answer = after_letter + bristol_112 + menu;
    std::string recent;  // the last bytes of the output, as many as last_answer has
    std::size_t sent = 0;
    return run_korvane2_measured(
        [&](char* buffer, std::size_t room) {
            std::size_t n = 0;
            for (; n < room && sent < length + tail.size() && !gave_up(); ++n, ++sent) {
                buffer[n] = sent < length ? fill() : tail[sent - length];
            }
            return n;
        },
        [&](std::string_view piece) {
            consume(piece);
            recent += piece.substr(piece.size() > last_answer.size() ? piece.size() - last_answer.size() : 0);
            if (recent.size() > last_answer.size()) recent.erase(0, recent.size() - last_answer.size());
        },
        [&] { return recent == last_answer || gave_up(); });
}

constexpr std::size_t mb = 1000 * 1000;

class HugeLines : public testing::Test {
protected:
    // A long line's run against a short one's of the same kind: memory must not grow with the line. The memory
    // the program holds of its own stays the same to a page or two; its peak resident memory may differ by the
    // pages of the C library that the kernel happens to map in around a fault (64 KiB at a time). Under the
    // sanitizers their runtime keeps memory of its own, which varies a little from run to run.
    static void expect_flat_memory(const Outcome& run, const Outcome& short_run) {
#ifdef KORVANE2_UNDER_NODE
        // The memory is node's, whose collector runs when it likes; the program's own buffers are the core's,
        // measured in the native builds.
        (void)run;
        (void)short_run;
#else
#ifdef KORVANE2_SANITIZED
        constexpr long own_slack_kib = 256;
#else
        constexpr long own_slack_kib = 8;
#endif
        ASSERT_GT(short_run.anon_kib, 0);
        EXPECT_LE(run.anon_kib, short_run.anon_kib + own_slack_kib)
            << run.anon_kib << " KiB against " << short_run.anon_kib;
        EXPECT_LE(run.peak_kib, short_run.peak_kib + 512) << run.peak_kib << " KiB against " << short_run.peak_kib;
#endif
    }

    static Outcome random_bytes(std::size_t length) {
        std::mt19937 random(7);
        const std::string end = after_letter + bristol_112 + menu + "\n" + banner;
        std::string head;  // the first menu.size() bytes of the output
        std::string tail;  // the last end.size() bytes of the output
        const Outcome run = stream_line(
            length,
            [&] {
                const char c = static_cast<char>(random());
                return c == 'q' ? 'Q' : c;
            },
            [&](std::string_view piece) {
                head += piece.substr(0, menu.size() - head.size());
                tail += piece;
                if (tail.size() > end.size()) tail.erase(0, tail.size() - end.size());
            },
            [&] { return head != menu.substr(0, head.size()); });
        EXPECT_EQ(head, menu);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.signal, 0);
        EXPECT_EQ(tail, end);
        return run;
    }

    // A line of blanks is all white space before a number: skipped, however long.
    static Outcome blanks(std::size_t length) {
        ExpectedStream expected;
        expected.add(menu + after_letter + bristol_112 + menu + "\n" + banner);
        const Outcome run = stream_line(
            length, [] { return ' '; }, [&](std::string_view piece) { expected.compare(piece); },
            [&] { return expected.differs(); });
        EXPECT_TRUE(expected.verdict().empty()) << expected.verdict();
        EXPECT_EQ(run.status, 0);
        return run;
    }

    // A line of digits is cut every 349 characters into a number, and the 350th digit is taken as its letter:
    // one invalid-letter answer per 350 bytes.
    static Outcome digits(std::size_t cycles) {
        ExpectedStream expected;
        expected.add(menu);
        expected.add(after_letter + bad_letter + menu, cycles);
        expected.add(after_letter + bristol_112 + menu + "\n" + banner);
        const Outcome run = stream_line(
            350 * cycles, [] { return '1'; }, [&](std::string_view piece) { expected.compare(piece); },
            [&] { return expected.differs(); });
        EXPECT_TRUE(expected.verdict().empty()) << expected.verdict();
        EXPECT_EQ(run.status, 0);
        return run;
    }
};

TEST_F(HugeLines, BlanksKeepAnsweringInFlatMemory) {
    const Outcome small = blanks(1 * mb);
    expect_flat_memory(blanks(500 * mb), small);
}

#ifndef KORVANE2_UNDER_NODE  // a million and a half answers take minutes through node
TEST_F(HugeLines, DigitsKeepAnsweringInFlatMemory) {
    const Outcome small = digits(1 * mb / 350);
    expect_flat_memory(digits(500 * mb / 350), small);
}
#endif

TEST_F(HugeLines, RandomBytesNeitherCrashNorGrow) {
    // Random bytes but q make about one answer a byte (what each byte gives is checked byte by byte below), so
    // the lines are shorter here: no crash, the line after them still answered, memory flat.
    const Outcome small = random_bytes(mb / 4);
    expect_flat_memory(random_bytes(mb), small);
}

// Standard streams whose open file is non-blocking (O_NONBLOCK), as whoever shares it may have set: the program
// waits for input that has not come yet and for room in a full pipe, loses nothing, and never fails with
// "Resource temporarily unavailable".
TEST(NonBlockingStreams, InputArrivingLateIsWaitedFor) {
    const Outcome run = run_korvane2_in_pieces({"11", "2.345", "b\n", "1", "b", "\nq\n"}, {.nonblocking = true});
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, dialogue({bristol_112, report("Bristol", "1.000", "2020.799")}, true));
}

TEST(NonBlockingStreams, OutputToASlowReaderIsWaitedForAndWhole) {
    // 3,000 answers of some 830 bytes each: about forty pipes full, each met full or nearly so by a write.
    constexpr std::size_t answers = 3000;
    const std::string line = "112.345b\n";
    for (const bool input_too : {false, true}) {
        SCOPED_TRACE(input_too ? "input and output non-blocking" : "output non-blocking");
        ExpectedStream expected;
        expected.add(menu);
        expected.add(after_letter + bristol_112 + menu, answers);
        expected.add("\n" + banner);
        std::size_t sent = 0;
        const Outcome run = run_korvane2(
            [&](char* buffer, std::size_t room) {
                std::size_t n = 0;
                for (; n + line.size() <= room && sent < answers; n += line.size(), ++sent) {
                    std::memcpy(buffer + n, line.data(), line.size());
                }
                return n;
            },
            [&](std::string_view piece) { expected.compare(piece); }, {.nonblocking = input_too},
            {.nonblocking = true, .slow_reader = true});
        EXPECT_TRUE(expected.verdict().empty()) << expected.verdict();
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.status, 0);
    }
}

#endif  // the streaming harness and /proc are POSIX's

std::string report_at_112(char letter) {
    const Track& track = *track_of(letter);
    return report(track.name, "112.345", track.seconds_at_112);
}

bool is_track_letter(int byte) { return track_of(byte) != nullptr; }
bool is_digit(int byte) { return byte >= '0' && byte <= '9'; }
bool is_white_space(int byte) { return byte == ' ' || (byte >= '\t' && byte <= '\r'); }

TEST(EveryByte, AsTheLetterAfterAValidSpeed) {
    for (int byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE("byte " + std::to_string(byte));
        const Outcome run = run_korvane2("112.345" + std::string(1, static_cast<char>(byte)));
        std::string expected;
        if (is_track_letter(byte)) {
            expected = dialogue({report_at_112(static_cast<char>(byte))});
        } else if (byte == 'q') {
            expected = dialogue({}, true);
        } else if (is_digit(byte) || byte == 'e' || byte == 'E') {
            expected = dialogue({});  // part of the number: the input ends before a letter
        } else {
            expected = dialogue({bad_letter});
        }
        EXPECT_EQ(run.out, expected);
        EXPECT_EQ(run.status, 0);
    }
}

TEST(EveryByte, AsTheFirstByteOfTheNumber) {
    const char* tens[] = {"5.000",  "15.000", "25.000", "35.000", "45.000",
                          "55.000", "65.000", "75.000", "85.000", "95.000"};
    const char* seconds[] = {"404.160", "134.720", "80.832", "57.737", "44.907",
                             "36.742",  "31.089",  "26.944", "23.774", "21.272"};
    const std::string bristol_5 = report("Bristol", "5.000", "404.160");
    for (int byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE("byte " + std::to_string(byte));
        const Outcome run = run_korvane2(std::string(1, static_cast<char>(byte)) + "5b");
        std::vector<std::string> answers;
        bool quits = false;
        if (is_white_space(byte) || byte == '+') {
            answers = {bristol_5};
        } else if (is_digit(byte)) {
            answers = {report("Bristol", tens[byte - '0'], seconds[byte - '0'])};
        } else if (byte == '-') {
            answers = {bad_speed};
        } else if (byte == '.') {
            answers = {report("Bristol", "0.500", "4041.598")};
        } else if (byte == 'q') {
            quits = true;
        } else if (is_track_letter(byte)) {
            answers = {bad_speed, bristol_5};  // no number yet: the speed is still 0
        } else {
            answers = {bad_letter, bristol_5};
        }
        EXPECT_EQ(run.out, dialogue(answers, quits));
        EXPECT_EQ(run.status, 0);
    }
}

}  // namespace
