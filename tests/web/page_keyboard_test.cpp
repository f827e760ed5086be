// The web page's input and output beyond the eye, in headless chromium: every way a browser delivers what is
// typed reaches the program as the screen shows it, the keys a page may have edit the line, a phone copies a lap
// time, and a screen reader hears what happened, once.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "dialogue_texts.h"
#include "page.h"

namespace {

const int prompt_end = static_cast<int>(prompt.size());
constexpr std::size_t columns = 80;

class PageKeyboard : public testing::Test {
protected:
    static void SetUpTestSuite() { page = new Page(KORVANE2_SITE_DIR); }
    static void TearDownTestSuite() {
        delete page;
        page = nullptr;
    }

    void SetUp() override {
        page->command("load");
        expect_line("", 0);
    }

    // Whatever a test did, the browser's console showed no error.
    void TearDown() override {
        page->command("viewport off");
        for (const std::string& problem : page->command("problems")) ADD_FAILURE() << problem;
    }

    // The menu below `answer`, with `typed` after the prompt, wrapped at the end of a row as the terminal wraps
    // it, and the cursor at `at` in it.
    static void expect_line(const std::string& typed, std::size_t at, const std::string& answer = "") {
        std::vector<std::string> rows = menu_below(answer);
        const int row = prompt_row_below(answer);
        const std::string shown = prompt + typed;
        for (std::size_t i = 0; i * columns < shown.size(); ++i) {
            if (row + i < rows.size()) rows[row + i] = shown.substr(i * columns, columns);
        }
        rows = rows_of(rows);
        const int place = prompt_end + static_cast<int>(at);
        const Screen seen = page->wait_for(rows, place % columns, row + place / columns);
        EXPECT_EQ(seen.rows, rows);
        EXPECT_EQ(seen.cursor_x, place % static_cast<int>(columns));
        EXPECT_EQ(seen.cursor_y, row + place / static_cast<int>(columns));
    }

    // Steps that edit the line, and the line they leave on the screen below the answer, which then goes.
    struct Edit {
        const char* what;
        std::vector<std::string> steps;
        std::string shown;
        std::size_t at;
        std::string answer = "";
    };
    static void expect_edits(const std::vector<Edit>& edits) {
        for (const Edit& edit : edits) {
            SCOPED_TRACE(edit.what);
            for (const std::string& step : edit.steps) page->command(step);
            expect_line(edit.shown, edit.at, edit.answer);
            page->command("key End");
            page->command("key CtrlU");
            expect_line("", 0, edit.answer);
        }
    }

    static Page* page;
};

Page* PageKeyboard::page = nullptr;

// Each keyboard types a line, part of it after the cursor was moved back, and then its Enter: the screen shows
// the line, and the program answers for it. Each row asks for another track, so that an answer left from the row
// before cannot pass for its own.
TEST_F(PageKeyboard, WhatIsTypedIsWhatIsSentForEveryDelivery) {
    const char* orders[] = {
        "keys",     "keys-nogap",     "android", "android-nogap", "android-spaced", "text", "text-nogap",
        "composed", "composed-nogap", "mixed",   "mixed-nogap",   "mixed-spaced",   "word", "word-nogap",
        "char",     "char-nogap",     "command", "linebreak",     "paragraph",
    };
    std::string answer;
    std::size_t row = 0;
    for (const char* order : orders) {
        SCOPED_TRACE(order);
        const Track& track = tracks[row++ % std::size(tracks)];
        page->command(std::string("deliver ") + order + " 112.45" + track.letter);
        expect_line(std::string("112.45") + track.letter, 7, answer);
        for (int i = 0; i < 3; ++i) page->command("key Left");
        page->command(std::string("deliver ") + order + " 3");
        expect_line(std::string("112.345") + track.letter, 5, answer);
        page->command(std::string("deliver ") + order + " \\n");
        answer = report(track.name, "112.345", track.seconds_at_112);
        expect_line("", 0, answer);
    }
}

// Several lines in one delivery, each with its Enter, are answered in turn, and what follows the last Enter waits
// on the screen as the line being typed.
TEST_F(PageKeyboard, LinesDeliveredAtOnceAreAnsweredInTurn) {
    for (const char* order : {"android-nogap", "text-nogap", "mixed-nogap", "word-nogap", "char-nogap"}) {
        SCOPED_TRACE(order);
        page->command(std::string("deliver ") + order + " 1b\\n200i\\n112.3");
        expect_line("112.3", 5, report("Indy/Brickyard", "200.000", "45.340"));
        page->command(std::string("deliver ") + order + " 45b\\n");
        expect_line("", 0, bristol_112);
    }
}

// The edits a keyboard may send as input events in place of keys, each taken as the key it stands for.
TEST_F(PageKeyboard, EditsSentAsInputEventsAreTheKeysTheyStandFor) {
    expect_edits({
        {"a character erased backward", {"type 112.3457", "input deleteContentBackward"}, "112.345", 7},
        {"one forward", {"type 112.345b9", "key Left", "input deleteContentForward"}, "112.345b", 8},
        {"a word", {"type 112.345b 99", "input deleteWordBackward"}, "112.345b ", 9},
        {"back to the start of the line",
         {"type 99 112.345b", "key Left", "key Left", "key Left", "key Left", "key Left", "key Left", "key Left",
          "key Left", "input deleteSoftLineBackward"},
         "112.345b",
         0},
        {"a replacement, as autocorrect makes it", {"type 112.", "input insertReplacementText 345b"}, "112.345b", 8},
        {"an edit that is no key: nothing", {"type 112.345b", "input historyUndo", "input formatBold"}, "112.345b", 8},
        {"a line break, last", {"type 112.345b", "input insertLineBreak"}, "", 0, bristol_112},
    });
}

// What an input method composes shows at the cursor, inside the line, before it is committed; once committed
// it is the line's, and Enter hands over what the screen shows. A composition never grows the line past its room.
TEST_F(PageKeyboard, ACompositionShowsWhereItGoesAndCountsOnceCommitted) {
    page->command("type 112.b");
    page->command("key Left");
    page->command("composing 3");
    expect_line("112.3b", 5);
    page->command("composing 345");
    expect_line("112.345b", 7);
    page->command("deliver text 345");  // the text inserted commits the composition
    expect_line("112.345b", 7);
    page->command("key End");
    page->command("key Enter");
    expect_line("", 0, bristol_112);

    // Something else typed while a composition is open ends it as shown: here a paste's Enter.
    page->command("type 112.34");
    page->command("composing 5b");
    expect_line("112.345b", 8, bristol_112);
    page->command("paste \\n");
    expect_line("", 0, bristol_112);
    page->command("deliver text 1");  // the input method's commit, which comes too late to count
    expect_line("", 0, bristol_112);

    page->command("paste " + std::string(250, '1'));
    page->command("composing 2345678");
    expect_line(std::string(250, '1') + "234567", 256, bristol_112);
    page->command("deliver text 2345678");
    expect_line(std::string(250, '1') + "234567", 256, bristol_112);
}

// Word erase by the keys a browser lets a page have; Ctrl-W, which the browser keeps for itself, is no key here.
TEST_F(PageKeyboard, CtrlBackspaceAndAltBackspaceEraseTheWordBeforeTheCursor) {
    expect_edits({
        {"Ctrl+Backspace, then Alt+Backspace, each a word and the blanks after it",
         {"type 112.345b 999 9", "key CtrlBackspace", "key AltBackspace"},
         "112.345b ",
         9},
        {"the word before the cursor, the rest kept",
         {"type 999 112.345b", "key Home", "key Right", "key Right", "key Right", "key Right", "key CtrlBackspace"},
         "112.345b",
         0},
        {"at the start of the line, nothing", {"type 112.345b", "key Home", "key AltBackspace"}, "112.345b", 0},
        {"Ctrl-W types nothing", {"type 112.345b", "key CtrlW"}, "112.345b", 8},
    });
}

// A paste far longer than a line: the line keeps 256 characters of it, on the rows below the prompt, so the
// menu stays whole above it and the whole line can still be erased back to the prompt. What it refuses, it says
// below the terminal, where it is seen, until the line has room again.
TEST_F(PageKeyboard, ALongPasteStopsAtTheLinesRoom) {
    const std::string full = "The line is full: it takes 256 characters.";
    std::string digits;
    for (int i = 0; i < 1000; ++i) digits += static_cast<char>('0' + i % 10);
    page->command("paste " + digits);
    expect_line(digits.substr(0, 256), 256);
    EXPECT_TRUE(page->where(full).in_view) << "a paste cut short without a sign";
    page->command("key CtrlU");
    expect_line("", 0);
    EXPECT_FALSE(page->where(full).shown);
    for (int i = 0; i < 256; ++i) page->command("deliver text 9");
    expect_line(std::string(256, '9'), 256);
    EXPECT_FALSE(page->where(full).shown);
    page->command("deliver text 9");  // one past the room
    expect_line(std::string(256, '9'), 256);
    EXPECT_TRUE(page->where(full).in_view) << "a key refused without a sign";
    for (int i = 0; i < 256; ++i) page->command("key Backspace");
    expect_line("", 0);
    EXPECT_FALSE(page->where(full).shown);
    page->command("deliver android 112.345b\\n");
    expect_line("", 0, bristol_112);
}

// Of what the page gives assistive technology, every text, from the page's top to its end.
std::vector<std::string> read_through(Page* page) {
    std::vector<std::string> texts;
    for (const std::string& line : page->command("accessible")) {
        if (line.rfind("text ", 0) == 0) texts.push_back(line);
    }
    return texts;
}

// A screen reader is told each new line the program writes, once and whole; nothing when the program wrote
// nothing; and reading the page through, it meets each line of the screen once.
TEST_F(PageKeyboard, AScreenReaderHearsWhatHappenedOnce) {
    page->command("deliver keys 112.345b\\n");
    expect_line("", 0, bristol_112);
    std::vector<std::string> heard = page->command("heard");
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back(), "At Bristol, at 112.345 mph, the time in seconds = 17.987");
    // Blank lines, which the program reads past with nothing written: nothing is said until the next error line.
    page->command("key Enter");
    page->command("deliver android \\n");
    page->command("deliver keys 0b\\n");
    expect_line("", 0, bad_speed);
    heard.push_back("Incorrect input, try again!");
    EXPECT_EQ(page->command("heard"), heard);

    // An answer wider than the screen, which the terminal wraps into two rows, is said in one piece.
    const std::string wide = "At Bristol, at 9999999562023526000000000.000 mph, the time in seconds = 0.000";
    page->command("deliver keys " + std::string(25, '9') + "b\\n");
    const std::string row = "       " + wide;
    std::vector<std::string> rows = menu_below(row.substr(0, columns) + "\n" + row.substr(columns) + "\n");
    const Screen seen = page->wait_for(rows, prompt_end, prompt_row_below(bristol_112) + 1);
    EXPECT_EQ(seen.rows, rows);
    heard.push_back(wide);
    EXPECT_EQ(page->command("heard"), heard);

    // Once the live region has let what it said go, the page read through holds the screen once, the wide line
    // whole; the live region says nothing more.
    std::vector<std::string> texts;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        texts = read_through(page);
        const bool logged = std::any_of(texts.begin(), texts.end(),
                                        [](const std::string& text) { return text.rfind("text log: ", 0) == 0; });
        if (!logged || std::chrono::steady_clock::now() > end) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    std::vector<std::string> said, screen;  // every text as it is read, whatever holds it; those of the screen
    for (const std::string& text : texts) {
        said.push_back(text.substr(text.find(": ") + 2));
        if (text.rfind("text region: ", 0) == 0) screen.push_back(said.back());
    }
    for (const std::string& text : said) EXPECT_EQ(std::count(said.begin(), said.end(), text), 1) << text;
    ASSERT_FALSE(screen.empty());
    EXPECT_EQ(screen.front(), wide);
    EXPECT_EQ(screen.back(), "Enter SPEED IN MPH and the Track 'LETTER' ( example: 112.345b ):");
    const std::vector<std::string> lines = menu_below(bristol_112);  // an answer of one line, then the menu
    EXPECT_EQ(screen.size(), lines.size() - static_cast<std::size_t>(std::count(lines.begin(), lines.end(), "")))
        << "the lines of the screen that are not blank";
}

// On a phone, where nothing on the screen can be selected by touch, the control below the terminal copies the
// last answer's lap time; it is there only while the last answer is one.
TEST_F(PageKeyboard, APhoneCopiesTheLapTimeByATap) {
    page->command("viewport 390 844 3 mobile");
    page->command("load");
    EXPECT_EQ(page->command("control copy"), std::vector<std::string>{"hidden"});
    page->command("deliver android 112.345b\\n");
    expect_line("", 0, bristol_112);
    EXPECT_EQ(page->command("control copy"), std::vector<std::string>{"Copy the lap time, 17.987"});
    page->command("clipboard none");
    page->command("tapcontrol copy");
    EXPECT_EQ(page->command("clipboard"), std::vector<std::string>{"17.987"});
    EXPECT_EQ(page->command("focus"), std::vector<std::string>{"terminal"});  // typing goes on
    const std::vector<std::string> heard = page->command("heard");
    EXPECT_EQ(heard.empty() ? "" : heard.back(), "Copied 17.987.");
    EXPECT_TRUE(page->where("Copied.").in_view) << "the copy made without a sign that can be seen";
    // A blank line changes nothing; the next answer is the one copied; an error line takes the control away.
    page->command("deliver android \\n");
    const Screen blank_line = page->wait_for(menu_below(bristol_112), 0, prompt_row_below(bristol_112) + 1);
    EXPECT_EQ(blank_line.cursor_y, prompt_row_below(bristol_112) + 1);
    EXPECT_EQ(page->command("control copy"), std::vector<std::string>{"Copy the lap time, 17.987"});
    page->command("deliver android 200i\\n");
    expect_line("", 0, report("Indy/Brickyard", "200.000", "45.340"));
    EXPECT_FALSE(page->where("Copied.").shown) << "a new lap time";
    EXPECT_EQ(page->command("control copy"), std::vector<std::string>{"Copy the lap time, 45.340"});
    page->command("tapcontrol copy");
    EXPECT_EQ(page->command("clipboard"), std::vector<std::string>{"45.340"});
    page->command("deliver android 0b\\n");
    expect_line("", 0, bad_speed);
    EXPECT_EQ(page->command("control copy"), std::vector<std::string>{"hidden"});
    page->command("deliver android 1b\\nq\\n");
    EXPECT_EQ(page->wait_for(rows_of({}), -1, -1).rows, rows_of({}));
    EXPECT_EQ(page->command("control copy"), std::vector<std::string>{"hidden"});
}

}  // namespace
