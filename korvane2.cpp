// korvane2: the time of one lap of a race track, in seconds with three decimals, for the RECORDS.TXT file.
//
// The user types an average speed in miles per hour directly followed by the letter of one of 19 tracks
// (112.345b); the program clears the screen and reports the lap time above the next menu, until q ends it.
// Every figure is single precision: the lap time is two divisions, each rounded to a float.

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <limits>

#include "console.h"
#include "console_float.h"

// Every lap time is two divisions, each rounded to nearest float: loosened IEEE rounding would change the third
// decimal of some of them. Each quotient goes through round_to_float, so a compiler that computes floats in a
// wider format (the x87) may do so, as long as that format has at least 2 * 24 + 2 significant bits: then the
// quotient rounded to it and again to float is the quotient rounded once to float (see console_float.h).
static_assert(std::numeric_limits<float>::is_iec559, "float must be IEEE 754 single precision");
static_assert(FLT_EVAL_METHOD == 0 || (FLT_EVAL_METHOD == 1 && DBL_MANT_DIG >= 2 * FLT_MANT_DIG + 2) ||
                  (FLT_EVAL_METHOD == 2 && LDBL_MANT_DIG >= 2 * FLT_MANT_DIG + 2),
              "float arithmetic must be done in single precision or in a format of at least 50 bits");
#if defined(__FAST_MATH__) || (defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__)
#error "korvane2 must be built with IEEE 754 arithmetic: no -ffast-math"
#endif

// The tracks, alphabetical by report name: the length of a lap in miles (every one positive), the name in the
// report (at most 16 characters, NUL-padded) and the letter in the menu.
static const float track_length[] = {
    1.556921f, 0.561333f, 1.537637f, 1.407544f, 1.027339f, 2.518906f,  1.076087f, 0.566074f, 2.019943f, 1.03195f,
    1.01295f,  0.648582f, 1.024151f, 2.519002f, 0.791278f, 1.0139664f, 2.520978f, 2.701893f, 2.428129f,
};
static const char track_name[][17] = {
    "Atlanta",        "Bristol",          "Charlotte",    "Darlington",   "Dover",
    "Indy/Brickyard", "Loudon",           "Martinsville", "Michigan",     "Milwaukee",
    "Nazareth",       "North Wilkesboro", "Phoenix",      "Pocono",       "Richmond",
    "Rockingham",     "Sears Point",      "Talladega",    "Watkins Glen",
};
static const char track_letter[] = {'a', 'b', 'c', 'd', 'v', 'i', 'l', 'm', 'h', 'u',
                                    'z', 'n', 'x', 'p', 'r', 'k', 's', 't', 'w'};
static_assert(sizeof track_name / sizeof track_name[0] == sizeof track_length / sizeof track_length[0] &&
                  sizeof track_letter == sizeof track_length / sizeof track_length[0],
              "every track has a length, a name and a letter");
static const float seconds_per_hour = 3600.0f;

static std::int16_t num = 0;          // index of the current track, 0 to 18
static float mph_per_lap = 0.0f;      // the speed typed, in miles per hour; kept when a line has no number
static float laps_per_hour = 0.0f;    // laps of the track in one hour at that speed
static float seconds_per_lap = 0.0f;  // the lap time in seconds: the figure reported
static char track = 0;                // the character read as the track letter
static std::int32_t count = 0;        // the counter of the pause before the end

// Reports the lap time at mph_per_lap on track num, or the speed error. Only a speed whose figures all stay in
// range is accepted: a positive speed, laps per hour neither infinite nor rounded to zero, and a finite lap time.
// Otherwise the results of the last accepted speed stay as they were.
static int CALC() {
    if (mph_per_lap > 0.0f) {
        const float laps = round_to_float(mph_per_lap / track_length[num]);
        if (laps > 0.0f && laps <= FLT_MAX) {
            const float seconds = round_to_float(seconds_per_hour / laps);  // divides the rounded quotient
            if (seconds <= FLT_MAX) {
                laps_per_hour = laps;
                seconds_per_lap = seconds;
                console_clear();
                console_printf("       At %s, at %.3f mph, the time in seconds = %.3f\n", track_name[num],
                               static_cast<double>(mph_per_lap), static_cast<double>(seconds_per_lap));
                return 0;
            }
        }
    }
    console_clear();
    console_printf("    Incorrect input, try again!\n\n");
    return 0;
}

// The banner for a moment, then a clean screen, then the end.
[[noreturn]] static void QUIT() {
    console_clear();
    console_printf("                         Thank you for using KORVANE2!\n");
    // Prints nothing: the pause is the calls, and on MS-DOS at most a second by the clock (see console.h).
    for (count = 1; count <= 1000000 && !console_pause_over(); ++count) console_printf("");
    console_clear();
    console_exit(0);
}

int main() {
    console_clear();
    for (;;) {
        console_printf("\n\n\n");
        console_printf("        This program will find the SECONDS PER LAP to be put in the\n");
        console_printf("       RECORDS.TXT file, for the NASCAR/INDY CAR Tracks listed below:\n\n");
        console_printf("                 a. ATLANTA            z. NAZARETH\n");
        console_printf("                 b. BRISTOL            n. NORTH WILKESBORO\n");
        console_printf("                 c. CHARLOTTE          x. PHOENIX\n");
        console_printf("                 d. DARLINGTON         p. POCONO\n");
        console_printf("                 v. DOVER              r. RICHMOND\n");
        console_printf("                 i. INDY/BRICKYARD     k. ROCKINGHAM\n");
        console_printf("                 l. LOUDON             s. SEARS POINT\n");
        console_printf("                 m. MARTINSVILLE       t. TALLADEGA\n");
        console_printf("                 h. MICHIGAN           w. WATKINS GLEN\n");
        console_printf("                 u. MILWAUKEE      Enter 'q' to QUIT/EXIT\n\n\n");
        console_printf("     Enter SPEED IN MPH and the Track 'LETTER' ( example: 112.345b ): ");

        // A line without a number keeps the last speed. The end of the input ends the program as q does, once the
        // open prompt line is ended, so that a transcript shows the banner on a line of its own.
        if (console_scanf("%f", &mph_per_lap) == EOF || console_scanf("%c", &track) == EOF) {
            console_printf("\n");
            QUIT();
        }
        console_printf("\n\n\n\n");

        const void* letter = std::memchr(track_letter, track, sizeof track_letter);
        if (letter != nullptr) {
            num = static_cast<std::int16_t>(static_cast<const char*>(letter) - track_letter);
            CALC();
        } else if (track == 'q') {
            QUIT();
        } else {
            console_clear();
            console_printf("Incorrect Input, Try Again!...example: 212.364t \n\n");
        }
    }
}
