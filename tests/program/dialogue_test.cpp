// The whole dialogue through the built program, with piped input and output: a pipe has no screen, so the
// output is the program's texts alone, in order, and can be compared byte for byte.

#include <gtest/gtest.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cstdio>
#include <string>
#include <vector>

#include "dialogue_texts.h"
#include "run_program.h"

namespace {

TEST(Dialogue, PipedTranscriptIsExactByteForByte) {
    const Outcome run = run_korvane2("112.345b\nq\n");
    // The texts written out in full: the menu, four newlines after the letter, the report above the next menu, and
    // after q the same four newlines and the banner.
    EXPECT_EQ(run.out, menu +
                           "\n\n\n\n"
                           "       At Bristol, at 112.345 mph, the time in seconds = 17.987\n" +
                           menu +
                           "\n\n\n\n"
                           "                         Thank you for using KORVANE2!\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

TEST(Dialogue, ArgumentsAreIgnored) {
    // The program takes no options: whatever follows its name, the dialogue is the same.
    const std::vector<std::vector<std::string>> command_lines = {
        {"--help"}, {"--version"}, {"-h", "-V", "records.txt"}, {"112.345b", "q"}, {"--", ""}};
    for (const std::vector<std::string>& arguments : command_lines) {
        SCOPED_TRACE(arguments.front());
        const Outcome run = run_korvane2("112.345b\nq\n", {}, {}, arguments);
        EXPECT_EQ(run.out, dialogue({bristol_112}, true));
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.status, 0);
    }
}

TEST(Dialogue, EndOfInputEndsThePromptLineBeforeTheBanner) {
    const Outcome run = run_korvane2("112.345b\n");
    const std::string end = "( example: 112.345b ): \n" + banner;
    ASSERT_GE(run.out.size(), end.size());
    EXPECT_EQ(run.out.substr(run.out.size() - end.size()), end);
}

TEST(Dialogue, MenuLinesKeepTheirColumns) {
    // The right-hand entries start at column 40, the quit hint at 36 (counting from 1).
    const std::string first_screen = run_korvane2("").out;
    for (const char* entry : {"z. NAZARETH", "n. NORTH", "x. PHOENIX", "p. POCONO", "r. RICHMOND", "k. ROCKINGHAM",
                              "s. SEARS", "t. TALLADEGA", "w. WATKINS"}) {
        const std::size_t at = first_screen.find(entry);
        ASSERT_NE(at, std::string::npos) << entry;
        EXPECT_EQ(at - first_screen.rfind('\n', at), 40u) << entry;
    }
    const std::size_t quit = first_screen.find("Enter 'q'");
    EXPECT_EQ(quit - first_screen.rfind('\n', quit), 36u);
}

struct Case {
    const char* name;
    std::string input;
    std::vector<std::string> answers;
    bool ends_with_q = false;
};

// Every track once, by its letter after a speed, with the answer expected of it: from the shared table of tracks.
template <class Speed, class Answer>
Case every_track(const char* name, Speed speed, Answer answer) {
    Case c{name, "", {}};
    for (const Track& t : tracks) {
        c.input += std::string(speed(t)) + t.letter + "\n";
        c.answers.push_back(answer(t));
    }
    return c;
}

// 59 characters: the exact midpoint between the double 0x1.999999p-4 (itself the midpoint between the floats
// 0x3DCCCCCC and 0x3DCCCCCD) and the next double up.
const std::string longest_number_start = "0.099999997764825827861745466407228377647697925567626953125";

const std::vector<Case> cases = {
    {"report_for_a_typical_line", "112.345b\n", {bristol_112}},
    {"talladega", "212.364t\n", {report("Talladega", "212.364", "45.803")}},
    {"whole_speed_prints_three_zeros", "180a\n", {report("Atlanta", "180.000", "31.138")}},
    {"lap_time_has_no_upper_limit", "1b\n", {report("Bristol", "1.000", "2020.799")}},
    {"exact_ties_round_away_from_zero",
     "1i\n9i\n100.0625b\n",
     {report("Indy/Brickyard", "1.000", "9068.063"), report("Indy/Brickyard", "9.000", "1007.563"),
      report("Bristol", "100.063", "20.195")}},
    {"two_single_precision_divisions", "100.035h\n", {report("Michigan", "100.035", "72.692")}},
    {"three_near_long_tracks_stay_apart",
     "200i\n200p\n200s\n",
     {report("Indy/Brickyard", "200.000", "45.340"), report("Pocono", "200.000", "45.342"),
      report("Sears Point", "200.000", "45.378")}},
    every_track(
        "every_track_by_its_letter", [](const Track&) { return "151.234"; },
        [](const Track& t) { return report(t.name, "151.234", t.seconds_at_151); }),
    every_track(
        "every_length_to_its_last_bit", [](const Track& t) { return t.last_bit_speed; },
        [](const Track& t) { return report(t.name, t.last_bit_speed, t.seconds_at_last_bit_speed); }),
    {"bare_letter_first_has_no_speed_yet", "b\n", {bad_speed}},
    {"bare_letters_reuse_the_last_speed",
     "112.345b\ni\nn\n",
     {bristol_112, report("Indy/Brickyard", "112.345", "80.716"), report("North Wilkesboro", "112.345", "20.783")}},
    {"blank_before_the_letter_is_the_letter", "112.345 b\n", {bad_letter, bristol_112}},
    {"tab_before_the_letter_is_the_letter", "112.345\tb\n", {bad_letter, bristol_112}},
    {"newline_is_the_letter_when_none_is_typed", "112.345\n", {bad_letter}},
    {"upper_case_selects_nothing", "112.345B\n112.345Q\n", {bad_letter, bad_letter}},
    {"letters_of_no_track",
     "112.345e\nb\n1f\n1g\n1j\n1o\n1y\n",
     {bad_letter, bristol_112, bad_letter, bad_letter, bad_letter, bad_letter, bad_letter}},
    {"zero_and_negative_speeds", "0b\n-5b\n", {bad_speed, bad_speed}},
    {"rejected_speed_is_kept_for_a_bare_letter", "112.345b\n0b\nb\n", {bristol_112, bad_speed, bad_speed}},
    {"carriage_return_line_ends", "112.345b\r\n1b\r\n", {bristol_112, report("Bristol", "1.000", "2020.799")}},
    {"several_pairs_on_one_line", "112.345b1b\n", {bristol_112, report("Bristol", "1.000", "2020.799")}},
    {"number_forms",
     ".5b\n5.b\n+5b\n10e0b\n1e+b\n",
     {report("Bristol", "0.500", "4041.598"), report("Bristol", "5.000", "404.160"),
      report("Bristol", "5.000", "404.160"), report("Bristol", "10.000", "202.080"),
      report("Bristol", "1.000", "2020.799")}},
    {"sign_without_digits_keeps_the_speed", "112.345b\n-b\n", {bristol_112, bristol_112}},
    {"inf_and_nan_are_letters",
     "112.345b\ninf\n",
     {bristol_112, report("Indy/Brickyard", "112.345", "80.716"), report("North Wilkesboro", "112.345", "20.783"),
      bad_letter}},
    {"hexadecimal_is_a_zero_and_a_letter", "0x10b\n", {bad_speed, report("Bristol", "10.000", "202.080")}},
    {"cap_of_349_characters_after_the_sign",
     std::string(348, '0') + "5b\n+" + std::string(348, '0') + "5b\n" + std::string(349, '0') + "5b\n",
     {report("Bristol", "5.000", "404.160"), report("Bristol", "5.000", "404.160"), bad_letter, bad_speed}},
    {"speed_too_large_for_a_float", "1e39b\n", {bad_speed}},
    {"laps_per_hour_overflow", "3.4e38b\n", {bad_speed}},
    {"laps_per_hour_rounds_to_zero", "1e-45i\n", {bad_speed}},
    {"lap_time_overflow", "5e-36b\n", {bad_speed}},
    {"largest_speeds_print_every_digit",
     "3.4e38t\n340282346638528859811704183484516925440t\n",
     {report("Talladega", "339999995214436400000000000000000000000.000", "0.000"),
      report("Talladega", "340282346638528900000000000000000000000.000", "0.000")}},
    {"largest_lap_time_prints_every_digit",
     "6e-36b\n",
     {report("Bristol", "0.000", "336799796062353100000000000000000000000.000")}},
    // Both range checks at their limits: the largest speed whose laps per hour is still a float (exactly the
    // largest one, 0x7F7FFFFF: the speed is 0x7F4A9131), and the smallest whose lap time is (0x7F7FFFFF again, at
    // the speed 0x04FC9991). One float further, each is out of range.
    {"laps_per_hour_exactly_the_largest_float",
     "2.69257932e38r\n2.69257952e38r\n",
     {report("Richmond", "269257932031111100000000000000000000000.000", "0.000"), bad_speed}},
    {"lap_time_exactly_the_largest_float",
     "5.93859438e-36b\n5.93859402e-36b\n",
     {report("Bristol", "0.000", "340282346638528900000000000000000000000.000"), bad_speed}},
    // The limits of the conversion's one-operation path, each passed by a text whose float would come out wrong if
    // the path took it: 20 significant digits (2^64 + 1, which wraps to 1 in 64 bits); an integer just past 2^53
    // (rounded to a double first, 9007201402224641 times ten is a tie between two floats, and goes to the even one,
    // 0x5BA00002, where the text is nearest to 0x5BA00003); powers of ten past 10^22, which no double holds.
    {"nineteen_and_twenty_significant_digits",
     "1844674407370955161b\n18446744073709551617b\n",
     {report("Bristol", "1844674434858746000.000", "0.000"), report("Bristol", "18446744073709550000.000", "0.000")}},
    {"integer_at_and_just_past_2_to_the_53",
     "9007199254740992e1b\n9007201402224641e1b\n",
     {report("Bristol", "90071992547409920.000", "0.000"), report("Bristol", "90072018317213700.000", "0.000")}},
    {"powers_of_ten_up_to_22_and_past",
     "4e22b\n1e23b\n4e-22b\n1e-23b\n",
     {report("Bristol", "39999999112785230000000.000", "0.000"),
      report("Bristol", "99999997781963080000000.000", "0.000"),
      report("Bristol", "0.000", "5051996540869532000000000.000"),
      report("Bristol", "0.000", "202079893916583400000000000.000")}},
    // Exponents beyond any float (one of them 2^32 + 1, which a 32-bit count would wrap to 1), and one that only the
    // point's place brings back into range.
    {"exponents_far_beyond_any_float",
     "1e4294967297b\n1e-4294967297b\n1e99999999999999999999b\n." + std::string(330, '0') + "1e332b\n",
     {bad_speed, bad_speed, bad_speed, report("Bristol", "10.000", "202.080")}},
    {"signs_on_the_one_operation_path",
     "+5e+1b\n5e-1b\n-5e1b\n-0e5b\n",
     {report("Bristol", "50.000", "40.416"), report("Bristol", "0.500", "4041.598"), bad_speed, bad_speed}},
    {"signs_on_the_general_path",
     "+18446744073709551617e+1b\n18446744073709551617e-19b\n-18446744073709551617b\n+1e400b\n",
     {report("Bristol", "184467440737095500000.000", "0.000"), report("Bristol", "1.845", "1095.477"), bad_speed,
      bad_speed}},
    // The cap of 349 characters after the sign, inside the exponent: its digit is the 349th, or the 350th, which
    // is then the letter (and the next cycle computes Bristol at 1e+, that is 1).
    {"cap_inside_the_exponent",
     std::string(345, '0') + "1e+5b\n" + std::string(346, '0') + "1e+5b\n",
     {report("Bristol", "100000.000", "0.020"), bad_letter, report("Bristol", "1.000", "2020.799")}},
    {"cap_after_a_minus_sign", "-" + std::string(348, '0') + "5b\n", {bad_speed}},
    // The longest number there is, a sign and 349 characters, whose value needs its last character: the midpoint
    // above, zeros and a final 1 that makes it nearer the upper double, and so the upper float. Without that 1,
    // the ties go to the even double and then to the even float. One character more is the letter.
    {"longest_number_needs_its_last_character",
     "+" + longest_number_start + std::string(289, '0') + "1b\n+" + longest_number_start + std::string(290, '0') +
         "b\n+" + longest_number_start + std::string(289, '0') + "15b\n",
     {report("Bristol", "0.100", "20207.988"), report("Bristol", "0.100", "20207.990"), bad_letter,
      report("Bristol", "0.100", "20207.988")}},
    {"q_quits_with_or_without_a_speed", "q\n", {}, true},
    {"q_after_a_number_quits", "12q\n112.345b\n", {}, true},
    {"q_ends_the_dialogue_whatever_follows", "112.345b\nq112.345b\n", {bristol_112}, true},
    {"end_of_input_at_once", "", {}},
    {"end_of_input_after_white_space", "  \n\t\n", {}},
    {"last_line_without_newline_is_handled", "112.345b", {bristol_112}},
    {"end_of_input_right_after_the_number", "112.345", {}},
    {"end_of_input_inside_the_exponent", "112.345e+", {}},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class DialogueLines : public testing::TestWithParam<Case> {};

TEST_P(DialogueLines, AnswersEachCycle) {
    const Case& c = GetParam();
    const Outcome run = run_korvane2(c.input);
    EXPECT_EQ(run.out, dialogue(c.answers, c.ends_with_q));
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Piped, DialogueLines, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// With a file as its standard input, the program leaves the file's offset right after the last character the
// dialogue took, as a C program reading with scanf does, so that the next reader (`{ korvane2; cat; } < file`)
// gets the rest. It reads ahead in large blocks: what it read but did not take is given back. The test shares
// the open file, and so its offset, with the program.
// The descriptor calls the test needs, by their POSIX or their Windows names.
long long write_to(int fd, const std::string& bytes) {
#ifdef _WIN32
    return _write(fd, bytes.data(), static_cast<unsigned>(bytes.size()));
#else
    return write(fd, bytes.data(), bytes.size());
#endif
}
long long read_from(int fd, char* buffer, std::size_t room) {
#ifdef _WIN32
    return _read(fd, buffer, static_cast<unsigned>(room));
#else
    return read(fd, buffer, room);
#endif
}
long long rewind_to_start(int fd) {
#ifdef _WIN32
    return _lseeki64(fd, 0, SEEK_SET);
#else
    return lseek(fd, 0, SEEK_SET);
#endif
}

struct Leftover {
    const char* name;
    std::string input;
    std::string rest;      // what the next reader of the file gets
    std::string before{};  // what an earlier reader took of the file: at the start, the offset stands past it
};

class InputLeftForTheNextReader : public testing::TestWithParam<Leftover> {};

void PrintTo(const Leftover& l, std::ostream* os) { *os << l.name; }

TEST_P(InputLeftForTheNextReader, FileOffsetIsJustPastTheLastCharacterTaken) {
    const Leftover& l = GetParam();
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    const int fd = fileno(file);
    ASSERT_EQ(write_to(fd, l.before + l.input), static_cast<long long>(l.before.size() + l.input.size()));
    ASSERT_EQ(rewind_to_start(fd), 0);
    std::string earlier(l.before.size(), '\0');  // read as the earlier reader did
    ASSERT_EQ(read_from(fd, earlier.data(), earlier.size()), static_cast<long long>(earlier.size()));
    const Outcome run = run_korvane2("", {Stream::shared, nullptr, fd});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    std::string rest;
    char buffer[65536];
    for (long long n; (n = read_from(fd, buffer, sizeof buffer)) > 0;) rest.append(buffer, static_cast<std::size_t>(n));
    EXPECT_EQ(rest.size(), l.rest.size());
    EXPECT_TRUE(rest == l.rest);
    std::fclose(file);

    // Through a pipe nothing can be given back, and the dialogue is the same.
    EXPECT_EQ(run_korvane2(l.input).out, run.out);
}

INSTANTIATE_TEST_SUITE_P(
    Seekable, InputLeftForTheNextReader,
    testing::Values(Leftover{"after_q", "1b\nq\n", "\n"}, Leftover{"lines_after_q", "112.345b\nq\nmore\n", "\nmore\n"},
                    Leftover{"rest_of_the_line_after_q", "112.345b\nq112.345b\n", "112.345b\n"},
                    Leftover{"after_a_number_and_q", "12q", ""}, Leftover{"end_of_the_input", "112.345b\n", ""},
                    Leftover{"far_more_than_one_read_after_q", "q" + std::string(200000, 'x'),
                             std::string(200000, 'x')},
                    Leftover{"q_beyond_the_first_read", std::string(100000, ' ') + "1bq 1b\n", " 1b\n"},
                    Leftover{"from_where_the_offset_stood", "112.345b\nq\nmore\n", "\nmore\n", "200i\n"}),
    [](const testing::TestParamInfo<Leftover>& info) { return std::string(info.param.name); });

}  // namespace
