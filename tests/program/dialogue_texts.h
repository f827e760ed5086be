// The program's texts as a user sees them, written out independently of the program, for the tests to expect.
#ifndef KORVANE2_TESTS_DIALOGUE_TEXTS_H
#define KORVANE2_TESTS_DIALOGUE_TEXTS_H

#include <string>
#include <vector>

// The menu, line by line, as the screen shows it: from the three blank lines above it to the prompt, which ends
// in a blank where the cursor waits.
inline const std::vector<std::string> menu_lines = {
    "",
    "",
    "",
    "        This program will find the SECONDS PER LAP to be put in the",
    "       RECORDS.TXT file, for the NASCAR/INDY CAR Tracks listed below:",
    "",
    "                 a. ATLANTA            z. NAZARETH",
    "                 b. BRISTOL            n. NORTH WILKESBORO",
    "                 c. CHARLOTTE          x. PHOENIX",
    "                 d. DARLINGTON         p. POCONO",
    "                 v. DOVER              r. RICHMOND",
    "                 i. INDY/BRICKYARD     k. ROCKINGHAM",
    "                 l. LOUDON             s. SEARS POINT",
    "                 m. MARTINSVILLE       t. TALLADEGA",
    "                 h. MICHIGAN           w. WATKINS GLEN",
    "                 u. MILWAUKEE      Enter 'q' to QUIT/EXIT",
    "",
    "",
    "     Enter SPEED IN MPH and the Track 'LETTER' ( example: 112.345b ): ",
};
inline const std::string prompt = menu_lines.back();

// The menu as the program writes it: the lines above, joined by newlines, with no newline after the prompt.
inline std::string menu_text() {
    std::string text;
    for (const std::string& line : menu_lines) text += line + (&line == &menu_lines.back() ? "" : "\n");
    return text;
}
inline const std::string menu = menu_text();

inline const std::string after_letter = "\n\n\n\n";
inline const std::string banner = "                         Thank you for using KORVANE2!\n";
// How long the banner stays on a screen by the program's own clock, from the first of the pause's calls to the
// last clear: 0.7 to 1 s. A screen test sees it from the moment the banner shows, which may come a little after
// that clock started, and a loaded machine may make a clock's wait late: it holds the moment to at least half a
// second and at most the longest and that lateness. Into a pipe or a file the program waits for nothing.
inline constexpr double banner_shortest_seconds_by_the_clock = 0.7, banner_longest_seconds_by_the_clock = 1.0;
inline constexpr double seen_late_seconds = 0.2, lateness_seconds = 0.3;
inline constexpr double banner_shortest_seconds = banner_shortest_seconds_by_the_clock - seen_late_seconds;
inline constexpr double banner_longest_seconds = banner_longest_seconds_by_the_clock + lateness_seconds;
// The same moment on MS-DOS, whose BIOS clock ticks 18.2 times a second: a run in DOSBox counts it in the ticks
// themselves, which no loaded machine makes late, from the first whole tick of the shortest to the tick in which
// the longest ends.
inline constexpr double bios_ticks_a_second = 18.2;
constexpr int ticks_of(double seconds) {
    const double ticks = seconds * bios_ticks_a_second;
    const int whole = static_cast<int>(ticks);
    return whole < ticks ? whole + 1 : whole;
}
inline constexpr int banner_shortest_ticks = ticks_of(banner_shortest_seconds);
inline constexpr int banner_longest_ticks = ticks_of(banner_longest_seconds_by_the_clock);
// A Ctrl-C on MS-DOS, seen at the next read of a redirected input or in the pause, ends the program within a
// second by the BIOS clock: within the whole ticks that fit in a second.
inline constexpr double dos_interruption_longest_seconds = 1.0;
inline constexpr int dos_interruption_longest_ticks =
    static_cast<int>(dos_interruption_longest_seconds * bios_ticks_a_second);
// A short batch run into a pipe or a file: the pause's calls alone, which take a hundredth of a second natively
// and a fifth under node or an emulator; far less than any wait of the banner's moment would add.
inline constexpr double batch_pause_longest_seconds = 0.4;
static_assert(batch_pause_longest_seconds < banner_shortest_seconds, "a wait of the banner would pass unseen");
// The user's interruption ends the program at once: within the lateness of a loaded machine.
inline constexpr double interruption_longest_seconds = lateness_seconds;
inline const std::string bad_letter = "Incorrect Input, Try Again!...example: 212.364t \n\n";
inline const std::string bad_speed = "    Incorrect input, try again!\n\n";
inline const std::string clear_screen = "\x1b[0;37;40m\x1b[2J\x1b[H";
// The clear the program ends on, in the terminal's own colours.
inline const std::string last_clear = "\x1b[0m\x1b[2J\x1b[H";

inline std::string report(const std::string& track, const std::string& speed, const std::string& seconds) {
    return "       At " + track + ", at " + speed + " mph, the time in seconds = " + seconds + "\n";
}
inline const std::string bristol_112 = report("Bristol", "112.345", "17.987");

// The tracks as the menu lists them, each with its name in the report, the length of its lap in miles (as a
// decimal: the length is the float nearest to it), its lap times at 112.345 and at 151.234 mph, and a speed (as
// the report prints it) with its lap time between 2^14 and 2^15 seconds, where every float prints differently, at which
// a length one, two or three units in its last place away from its own gives another lap time.
struct Track {
    char letter;
    const char* name;
    const char* miles;
    const char* seconds_at_112;
    const char* seconds_at_151;
    const char* last_bit_speed;
    const char* seconds_at_last_bit_speed;
};
inline constexpr Track tracks[] = {
    {'a', "Atlanta", "1.556921", "49.890", "37.061", "0.250", "22419.662"},
    {'b', "Bristol", "0.561333", "17.987", "13.362", "0.100", "20207.988"},
    {'c', "Charlotte", "1.537637", "49.272", "36.602", "0.250", "22141.973"},
    {'d', "Darlington", "1.407544", "45.104", "33.505", "0.250", "20268.633"},
    {'v', "Dover", "1.027339", "32.920", "24.455", "0.150", "24656.135"},
    {'i', "Indy/Brickyard", "2.518906", "80.716", "59.960", "0.300", "30226.873"},
    {'l', "Loudon", "1.076087", "34.482", "25.615", "0.150", "25826.086"},
    {'m', "Martinsville", "0.566074", "18.139", "13.475", "0.100", "20378.664"},
    {'h', "Michigan", "2.019943", "64.727", "48.083", "0.250", "29087.178"},
    {'u', "Milwaukee", "1.03195", "33.068", "24.565", "0.150", "24766.801"},
    {'z', "Nazareth", "1.01295", "32.459", "24.112", "0.150", "24310.799"},
    {'n', "North Wilkesboro", "0.648582", "20.783", "15.439", "0.080", "29186.189"},
    {'x', "Phoenix", "1.024151", "32.818", "24.379", "0.150", "24579.623"},
    {'p', "Pocono", "2.519002", "80.719", "59.963", "0.300", "30228.023"},
    {'r', "Richmond", "0.791278", "25.356", "18.836", "0.100", "28486.008"},
    {'k', "Rockingham", "1.0139664", "32.492", "24.137", "0.150", "24335.193"},
    {'s', "Sears Point", "2.520978", "80.783", "60.010", "0.300", "30251.734"},
    {'t', "Talladega", "2.701893", "86.580", "64.316", "0.300", "32422.715"},
    {'w', "Watkins Glen", "2.428129", "77.807", "57.800", "0.300", "29137.547"},
};

// The track a letter selects, or nullptr.
inline const Track* track_of(int letter) {
    for (const Track& track : tracks) {
        if (track.letter == letter) return &track;
    }
    return nullptr;
}

// A screen of 25 rows, the size the program was made for, as rows of text each without its trailing blanks.
inline constexpr std::size_t screen_height = 25;

// The rows that show the lines, from the top of the screen.
inline std::vector<std::string> rows_of(std::vector<std::string> lines) {
    for (std::string& line : lines) {
        while (!line.empty() && line.back() == ' ') line.pop_back();
    }
    lines.resize(screen_height);
    return lines;
}

// The rows of a screen that shows the text `above` (an answer, ending in a newline) and then the menu with its
// prompt.
inline std::vector<std::string> menu_below(const std::string& above) {
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = above.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(above.substr(start, end - start));
    }
    lines.insert(lines.end(), menu_lines.begin(), menu_lines.end());
    return rows_of(lines);
}

// The row of the prompt, where the cursor waits, on a screen that shows the text `above` and then the menu.
inline int prompt_row_below(const std::string& above) {
    std::size_t row = menu_lines.size() - 1;
    for (char c : above) row += c == '\n';
    return static_cast<int>(row);
}

// The row of the prompt under the menu alone, on a screen the program has just cleared.
inline const int menu_prompt_row = prompt_row_below("");

// A text without its final newline.
inline std::string line_of(const std::string& text) { return text.substr(0, text.size() - 1); }

// The piped output of a dialogue that answers each cycle with the given texts and then ends: after q, the
// cycle's newlines and the banner; at the end of the input, one newline that ends the prompt line, then the
// banner.
inline std::string dialogue(const std::vector<std::string>& answers, bool ends_with_q = false) {
    std::string out = menu;
    for (const std::string& answer : answers) out += after_letter + answer + menu;
    return out + (ends_with_q ? after_letter : "\n") + banner;
}

#endif
