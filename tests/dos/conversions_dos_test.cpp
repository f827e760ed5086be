// Both number conversions and both divisions as KORVANE2.COM does them, typed through the program in one long
// input: the texts that are hardest for the input conversion (ties between floats and a hair either side,
// subnormals, the ends of the range, mantissas up to the cap of 349 characters), random decimals, and a
// strided cut of every positive float for the output conversion. Each answer is expected from the host's
// arithmetic: its C library's strtod for the nearest double, IEEE single precision for the rounding and the two
// divisions, and the exact oracle of fixed3_oracle.h for every printed figure.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "dialogue_texts.h"
#include "dosbox_run.h"
#include "fixed3_oracle.h"
#include "float_bits.h"
#include "midpoint_texts.h"

namespace {

// The answer to a speed text at a track: the speed is the text's nearest double rounded to a float; a speed
// whose figures all stay in range gets its report, any other the speed error.
std::string answer(const std::string& text, std::size_t track) {
    const auto speed = static_cast<float>(std::strtod(text.c_str(), nullptr));
    if (!(speed > 0.0f)) return bad_speed;
    const float laps = speed / std::strtof(tracks[track].miles, nullptr);
    if (!(laps > 0.0f && laps <= FLT_MAX)) return bad_speed;
    const float seconds = 3600.0f / laps;
    if (!(seconds <= FLT_MAX)) return bad_speed;
    return report(tracks[track].name, fixed3_oracle(speed), fixed3_oracle(seconds));
}

class Texts {
public:
    std::vector<std::string> all;

    void add(const std::string& text) {
        if (text.size() <= 349) all.push_back(text);
    }
    std::uint64_t below(std::uint64_t n) { return std::uniform_int_distribution<std::uint64_t>(0, n - 1)(random_); }
    std::string digits(std::size_t n) {
        std::string s;
        for (std::size_t i = 0; i < n; ++i) s += static_cast<char>('0' + below(10));
        return s;
    }
    // The midpoint above a positive float, exactly, and the texts a hair either side of it.
    void add_midpoint_texts(float low) {
        for (const std::string& text : midpoint_texts(low)) add(text);
    }

private:
    std::mt19937_64 random_{20261222};
};

// The long input: each text followed by a track letter, in turn, on a line of its own, and q; and the answers.
struct LongDialogue {
    Texts texts;
    std::string input;
    std::vector<std::string> answers;
};

const LongDialogue& long_dialogue() {
    static const LongDialogue dialogue = [] {
        LongDialogue d;
        Texts& texts = d.texts;
        for (int n = 0; n < 2500; ++n)
            texts.add_midpoint_texts(float_of(static_cast<std::uint32_t>(1 + texts.below(0x7F7FFFFE))));
        for (int n = 0; n < 500; ++n)
            texts.add_midpoint_texts(float_of(static_cast<std::uint32_t>(1 + texts.below(0x7FFFFF))));
        for (int n = 0; n < 10000; ++n) {
            std::string text = texts.digits(1 + texts.below(12));
            if (texts.below(2)) text.append(".").append(texts.digits(texts.below(12)));
            if (texts.below(2)) text += (texts.below(2) ? "e-" : "e") + std::to_string(texts.below(40));
            texts.add(text);
        }
        for (int n = 0; n < 1000; ++n) {
            texts.add(texts.digits(1) + "." + texts.digits(texts.below(30)) + "e-" +
                      std::to_string(38 + texts.below(10)));
            texts.add("3.40282" + texts.digits(texts.below(40)) + "e38");
        }
        for (int n = 0; n < 500; ++n) {
            std::string text = texts.digits(300 + texts.below(49));
            text.insert(text.begin() + static_cast<std::ptrdiff_t>(1 + texts.below(text.size() - 1)), '.');
            texts.add(text);
        }
        // Every 53,687th positive float, typed as the shortest text that gives it back: about 40,000 of them, each
        // printed as a speed and giving a lap time to print.
        for (std::uint32_t bits = 1; bits < 0x7F800000; bits += 53687) {
            char text[32];
            std::snprintf(text, sizeof text, "%.9g", static_cast<double>(float_of(bits)));
            texts.add(text);
        }
        for (std::size_t i = 0; i < texts.all.size(); ++i) {
            d.input += texts.all[i] + tracks[i % std::size(tracks)].letter + "\r\n";
            d.answers.push_back(answer(texts.all[i], i % std::size(tracks)));
        }
        d.input += "q\r\n";
        return d;
    }();
    return dialogue;
}

// The transcript of the long dialogue, answer by answer, to name the first text whose answer is wrong.
void expect_answers(const std::string& out, const LongDialogue& d) {
    std::size_t at = menu.size();
    ASSERT_EQ(out.substr(0, at), menu);
    for (std::size_t i = 0; i < d.answers.size(); ++i) {
        const std::string expected = after_letter + d.answers[i] + menu;
        if (out.compare(at, expected.size(), expected) != 0) {
            FAIL() << "the answer to line " << i + 1 << ", \"" << d.texts.all[i] << tracks[i % std::size(tracks)].letter
                   << "\", is\n"
                   << out.substr(at, after_letter.size() + d.answers[i].size()) << "not\n"
                   << expected.substr(0, after_letter.size() + d.answers[i].size());
        }
        at += expected.size();
    }
    EXPECT_EQ(out.substr(at), after_letter + banner);
    std::printf("%zu speeds typed, each answer exact\n", d.answers.size());
}

TEST(ConversionsOnDos, EveryAnswerOfOneLongInputIsExact) {
    DosOptions long_run;
    long_run.deadline_seconds = 300;  // it takes about 20 s, writing all the while
    long_run.quiet_seconds = 20;
    const DosOutcome run = run_in_dosbox(long_dialogue().input, long_run);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 0);
    expect_answers(plain_newlines(run.out, "standard output"), long_dialogue());
}

// KORVANE2.COM computes without the x87, but the same sources compiled by the same compiler for the same
// processor as 32-bit code (tests/dos/x87) compute on it, as the builds for 32-bit x86 without SSE2 do. Under
// qemu, whose x87 keeps 80-bit registers as a real one does (DOSBox's runs on the host's doubles), a quotient
// kept unrounded in a register, or a double operation rounded to 64 bits first, shows there.
int run_under_qemu(const char* program, const std::string& input, std::string* out, const char* argument = nullptr) {
    const ScratchFolder scratch;
    const std::string in_path = scratch.path + "/in", out_path = scratch.path + "/out";
    std::ofstream(in_path, std::ios::binary) << input;
    std::vector<std::string> command = {QEMU_I386, "-cpu", "pentium2", program};
    if (argument != nullptr) command.push_back(argument);
    const int status = run_with_deadline(command, in_path, out_path, scratch.path, 600);
    std::ifstream file(out_path, std::ios::binary);
    out->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return status;
}

TEST(ConversionsOnTheX87, TheProgramAnswersTheLongInputExactly) {
    std::string out;
    EXPECT_EQ(run_under_qemu(KORVANE2_X87_PATH, long_dialogue().input, &out), 0);
    expect_answers(out, long_dialogue());
}

TEST(ConversionsOnTheX87, EveryTextGivesTheNearestDoubleAndItsFloat) {
    // The texts of the long input, and more that the one-operation path takes: up to 19 significant digits and a
    // decimal exponent within 22, where a double operation rounded to 64 bits and then to 53 would go wrong.
    Texts texts = long_dialogue().texts;
    for (int n = 0; n < 100000; ++n) {
        std::string number = texts.digits(1 + texts.below(19));
        number.insert(texts.below(number.size() + 1), ".");
        texts.add(number + "e" + std::to_string(static_cast<int>(texts.below(45)) - 22));
    }
    std::string input;
    for (const std::string& text : texts.all) input += text + "\n";
    std::string out;
    ASSERT_EQ(run_under_qemu(CONVERSIONS_X87_PATH, input, &out), 0);
    std::istringstream lines(out);
    int wrong = 0;
    for (const std::string& text : texts.all) {
        const double want = std::strtod(text.c_str(), nullptr);
        const float want_float = static_cast<float>(want);
        char expected[32];
        std::snprintf(expected, sizeof expected, "%016" PRIx64 " %08" PRIx32, std::bit_cast<std::uint64_t>(want),
                      bits_of(want_float));
        std::string line;
        ASSERT_TRUE(std::getline(lines, line)) << "no answer for " << text;
        if (line != expected && wrong++ < 5) ADD_FAILURE() << text << ": got " << line << ", want " << expected;
    }
    EXPECT_EQ(wrong, 0);
    std::printf("%zu texts converted, each exact\n", texts.all.size());
}

// The one-operation path sets the x87's precision for its operation; the control word it found, whatever it was,
// is the one it leaves.
TEST(ConversionsOnTheX87, OneOperationPathGivesTheControlWordBackAsFound) {
    std::string out;
    ASSERT_EQ(run_under_qemu(CONVERSIONS_X87_PATH, "", &out, "control-word"), 0);
    std::istringstream lines(out);
    int words = 0;
    for (std::string found, left; lines >> found >> left; ++words) EXPECT_EQ(left, found) << "found " << found;
    EXPECT_GT(words, 0) << out;
}

}  // namespace
