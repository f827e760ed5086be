// The web page as a user meets it, in headless chromium: each screen read back from the terminal's DOM, row by
// row with the cursor, against the dialogue's own texts.

#include "page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "dialogue_texts.h"

namespace {

const int prompt_end = static_cast<int>(prompt.size());
constexpr std::size_t columns = 80;

// The rows of a blank screen.
const std::vector<std::string> blank = rows_of({});

// What a screen reader says of a text that the terminal shows: its lines, blanks run together, empty ones none.
std::vector<std::string> spoken(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const char c = i < text.size() ? text[i] : '\n';
        if (c == '\n') {
            if (!line.empty() && line.back() == ' ') line.pop_back();
            if (!line.empty()) lines.push_back(line);
            line.clear();
        } else if (c != ' ' || (!line.empty() && line.back() != ' ')) {
            line += c;
        }
    }
    return lines;
}

// Of what the page gives assistive technology, the texts within ROLE ("region", "log"...).
std::vector<std::string> texts_in(const std::vector<std::string>& tree, const std::string& role) {
    std::vector<std::string> texts;
    const std::string mark = "text " + role + ": ";
    for (const std::string& line : tree) {
        if (line.rfind(mark, 0) == 0) texts.push_back(line.substr(mark.size()));
    }
    return texts;
}

bool holds(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// One browser for every test, started by the first and closed after the last.
Page* browser = nullptr;

Page* shared_page() {
    if (browser == nullptr) browser = new Page(KORVANE2_SITE_DIR);
    return browser;
}

class Browser : public testing::Environment {
    void TearDown() override {
        delete browser;
        browser = nullptr;
    }
};

testing::Environment* const browser_environment = testing::AddGlobalTestEnvironment(new Browser);

class WebPage : public testing::Test {
protected:
    static void SetUpTestSuite() { page = shared_page(); }

    void SetUp() override {
        page->command("load");
        // The first screen: the menu with the cursor after the prompt.
        expect_screen(menu_below(""), prompt_end, menu_prompt_row);
    }

    // Whatever a test did, the page loaded nothing from elsewhere, kept nothing, and the browser's console
    // showed no error and no violation of the page's security policy.
    void TearDown() override {
        page->command("online");
        page->command("viewport off");
        for (const std::string& problem : page->command("problems")) ADD_FAILURE() << problem;
        const std::vector<std::string> requests = page->command("requests");
        ASSERT_FALSE(requests.empty());
        const std::string site = requests.front();
        for (const std::string& request : requests) EXPECT_EQ(request.rfind(site, 0), 0u) << request;
        EXPECT_EQ(page->command("kept"), std::vector<std::string>{"nothing"});
    }

    static void expect_screen(const std::vector<std::string>& rows, int cursor_x, int cursor_y) {
        const Screen shown = page->wait_for(rows, cursor_x, cursor_y);
        EXPECT_EQ(shown.rows, rows);
        EXPECT_EQ(shown.cursor_x, cursor_x);
        EXPECT_EQ(shown.cursor_y, cursor_y);
    }

    static void enter(const std::string& line) {
        if (!line.empty()) page->command("type " + line);
        page->command("key Enter");
    }

    // The answer above the menu, the cursor waiting after the prompt below it.
    static void expect_answer(const std::string& answer) {
        const auto lines = static_cast<int>(std::count(answer.begin(), answer.end(), '\n'));
        expect_screen(menu_below(answer), prompt_end, menu_prompt_row + lines);
    }

    // The menu below the answer, with `typed` after the prompt, wrapped at the end of a row as the terminal
    // wraps it, and the cursor at `at` in it.
    static void expect_line(const std::string& typed, std::size_t at, const std::string& answer = "") {
        std::vector<std::string> rows = menu_below(answer);
        const int row = prompt_row_below(answer);
        const std::string shown = prompt + typed;
        for (std::size_t i = 0; i * columns < shown.size(); ++i) rows[row + i] = shown.substr(i * columns, columns);
        rows = rows_of(rows);
        const int place = prompt_end + static_cast<int>(at);
        expect_screen(rows, place % columns, row + place / columns);
    }

    // After the program has ended: a blank terminal without a cursor, and the line below it.
    static void expect_ended() {
        expect_screen(blank, -1, -1);
        EXPECT_EQ(page->command("ended"), std::vector<std::string>{"korvane2 has ended. Start it again"});
    }

    // A run to its end, and a new run of the program in the same page, without loading it again: no speed
    // carried over from the run before.
    static void run_end_and_start_again() {
        enter("112.345b");
        expect_answer(bristol_112);
        enter("q");
        expect_ended();
        EXPECT_EQ(page->command("again"), std::vector<std::string>{"same page"});
        expect_screen(menu_below(""), prompt_end, menu_prompt_row);
        enter("b");
        expect_answer(bad_speed);
    }

    static Page* page;
};

Page* WebPage::page = nullptr;

TEST_F(WebPage, FirstScreenHasTheKeyboardAndTheProgramsGreyOnBlack) {
    EXPECT_EQ(page->command("focus"), std::vector<std::string>{"terminal"});
    // Light grey on black, palette entries 7 and 0 set to the PC's colours rather than xterm.js's own.
    EXPECT_EQ(page->command("colours"), std::vector<std::string>{"rgb(170, 170, 170) rgb(0, 0, 0) rgb(0, 0, 0)"});
    EXPECT_EQ(page->command("ended"), std::vector<std::string>{});
}

TEST_F(WebPage, ReportThenABareLetterReusesTheSpeed) {
    enter("112.345b");
    expect_answer(bristol_112);
    enter("i");
    expect_answer(report("Indy/Brickyard", "112.345", "80.716"));
}

TEST_F(WebPage, BothErrorLines) {
    enter("112.345B");
    expect_answer(bad_letter);
    enter("0b");
    expect_answer(bad_speed);
    enter("212.364t");
    expect_answer(report("Talladega", "212.364", "45.803"));
}

TEST_F(WebPage, BackspaceErasesTheLastCharacter) {
    page->command("type 112.346");
    page->command("key Backspace");
    std::vector<std::string> rows = menu_below("");
    rows[menu_prompt_row] = prompt + "112.34";
    expect_screen(rows, prompt_end + 6, menu_prompt_row);
    enter("5b");
    expect_answer(bristol_112);
}

TEST_F(WebPage, PasteOfSeveralLinesTypesEachLineAndShowsTheRestAfterTheAnswers) {
    // Each line is answered in turn. The last, without its line end, waits in the line being typed, shown
    // again after each answer.
    page->command("paste 200i\\n112.345b\\n1");
    expect_line("1", 1, bristol_112);
    enter("b");
    expect_answer(report("Bristol", "1.000", "2020.799"));
    // A q left so is seen, and can be taken back before it ends the program.
    const std::string indy_200 = report("Indy/Brickyard", "200.000", "45.340");
    page->command("paste 200i\\nq");
    expect_line("q", 1, indy_200);
    page->command("key Backspace");
    expect_line("", 0, indy_200);
    enter("112.345b");
    expect_answer(bristol_112);
}

TEST_F(WebPage, PasteLongerThanTheOutputBufferIsAnsweredInOrder) {
    // A hundred answers from one read, written out in several fills of the buffer: each must reach the
    // terminal as it was when written, though the terminal takes it in later.
    std::string lines;
    for (int i = 0; i < 100; ++i) lines += i % 2 == 0 ? "1b\\n" : "112.345B\\n";
    page->command("paste " + lines + "212.364t\\n");
    expect_answer(report("Talladega", "212.364", "45.803"));
}

TEST_F(WebPage, QuitShowsTheBannerThenABlankTerminalThatStaysBlank) {
    enter("112.345b");
    expect_answer(bristol_112);
    page->command("watch");
    enter("q");
    expect_ended();
    // A painted frame showed the banner alone, at the top of the cleared screen, before the program went on to
    // its last clear: the pause waited for it to be painted. It stayed for a moment by the clock, from the first
    // frame that painted it to the first that painted something else.
    bool banner_seen = false;
    bool cleared = false;
    double banner_shown = -1, banner_gone = -1;
    std::vector<std::string> frame;
    for (const std::string& line : page->command("frames")) {
        if (line == "last clear") {
            cleared = true;
        } else if (line.rfind("frame ", 0) != 0) {
            frame.push_back(line.substr(1, line.find_last_not_of(' ')));
        } else {
            const double at = std::stod(line.substr(6));
            const bool shows_banner = frame == rows_of({line_of(banner)});
            banner_seen = banner_seen || (shows_banner && !cleared);
            if (shows_banner && banner_shown < 0) banner_shown = at;
            if (!shows_banner && banner_shown >= 0 && banner_gone < 0) banner_gone = at;
            frame.clear();
        }
    }
    EXPECT_TRUE(cleared);
    EXPECT_TRUE(banner_seen) << "no frame showed the banner before the last clear was written";
    EXPECT_GE(banner_gone - banner_shown, banner_shortest_seconds * 1000)
        << "the banner painted at " << banner_shown << " ms, gone at " << banner_gone;
    EXPECT_LE(banner_gone - banner_shown, banner_longest_seconds * 1000);
    // Nothing typed reaches the ended program or the terminal, even with the keyboard brought back to it.
    page->command("tap 40 10");
    enter("112.345b");
    page->command("key CtrlD");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    expect_ended();
}

// Keys pressed while the banner stays start nothing: a second Enter right after q, a key held down across the end
// (its repeats land on the button that starts the program again), a Space let go there (which would click it), a
// key that the page, busy with the pause, takes in only after the end.
// Only a key pressed on that button after the end starts the program again.
TEST_F(WebPage, KeysDuringTheBannerStartNothing) {
    enter("q");
    page->command("key Enter");
    page->command("keydown Space");
    page->command("keydown Enter");
    expect_ended();
    EXPECT_EQ(page->command("focus"), std::vector<std::string>{"button Start it again"});
    page->command("keydown Enter repeat");
    page->command("keyup Enter");
    page->command("keyup Space");
    page->command("keydown Enter early");
    page->command("keyup Enter");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    expect_ended();
    page->command("key Enter");
    expect_screen(menu_below(""), prompt_end, menu_prompt_row);
}

TEST_F(WebPage, CtrlCIsNoSignalAndTypesNothing) {
    page->command("type 112.345b");
    page->command("key CtrlC");
    page->command("key Enter");
    expect_answer(bristol_112);
    EXPECT_EQ(page->command("ended"), std::vector<std::string>{});
}

TEST_F(WebPage, CtrlDAtTheStartOfALineEndsTheInput) {
    page->command("key CtrlD");
    expect_ended();
}

TEST_F(WebPage, CtrlDAfterCharactersHandsThemOverWithoutALineEnd) {
    // The speed alone, without the line end the program would take for the track's letter: it waits for one.
    page->command("type 112.345");
    page->command("key CtrlD");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    expect_line("112.345", 7);
    enter("b");
    expect_answer(bristol_112);
    page->command("type 112.345b");
    page->command("key CtrlD");
    expect_answer(bristol_112);
    EXPECT_EQ(page->command("ended"), std::vector<std::string>{});
    page->command("key CtrlD");  // now at the start of a line
    expect_ended();
}

TEST_F(WebPage, StartAgainRunsTheProgramAfresh) {
    run_end_and_start_again();
    // Each run lets go of what it took: the page listens to no more after the next start than after this one.
    const std::vector<std::string> listening = page->command("listeners");
    run_end_and_start_again();
    EXPECT_EQ(page->command("listeners"), listening);
}

TEST_F(WebPage, StartAgainIsReachedByTheKeyboard) {
    page->command("key CtrlD");
    expect_ended();
    // Tab from the top of the page passes the ended terminal by and reaches the button; Enter presses it.
    EXPECT_EQ(page->command("again keyboard"), std::vector<std::string>{"same page"});
    expect_screen(menu_below(""), prompt_end, menu_prompt_row);
    EXPECT_EQ(page->command("focus"), std::vector<std::string>{"terminal"});
}

// Editing in place, as a terminal's line editing does, each case ending in Enter, which hands the whole line
// over wherever the cursor stands: the screen shows the line at every step.
TEST_F(WebPage, TheLineIsEditedInPlaceAndTheScreenShowsWhatItHolds) {
    const struct {
        const char* what;
        std::vector<std::string> steps;
        std::string shown;
        std::size_t at;
        std::string answer;
    } cases[] = {
        {"a character typed after Left goes in before the cursor, and a key with Alt types nothing",
         {"type 112.45b", "key Left", "key Left", "key Left", "type 3", "key AltB"},
         "112.345b",
         5,
         bristol_112},
        {"Home, and Delete", {"type x112.345b", "key Home", "key Delete"}, "112.345b", 0, bristol_112},
        {"End after Home", {"type 112.345", "key Home", "key End", "type b"}, "112.345b", 8, bristol_112},
        {"Backspace after Right",
         {"type 9112.345b", "key Home", "key Right", "key Backspace"},
         "112.345b",
         0,
         bristol_112},
        {"Ctrl-U kills back to the start of the line",
         {"type 999 112.345b", "key Left", "key Left", "key Left", "key Left", "key Left", "key Left", "key Left",
          "key Left", "key CtrlU"},
         "112.345b",
         0,
         bristol_112},
        {"Ctrl+Backspace and Alt+Backspace kill the word before the cursor, and the blanks after it",
         {"type 112.345b 999 9", "key CtrlBackspace", "key AltBackspace"},
         "112.345b ",
         9,
         bristol_112},
        {"the keys that would go past the ends of the line do nothing, and the prompt stays",
         {"key Backspace", "key Left", "key Delete", "key Right", "key Home", "type 112.345b", "key Delete",
          "key Right"},
         "112.345b",
         8,
         bristol_112},
        {"Backspace goes up into the row the line wrapped from",
         {"type 111111111111.5", "key Backspace", "key Backspace", "key Backspace", "key Backspace", "key Backspace",
          "key Backspace", "type b"},
         "11111111b",
         9,
         report("Bristol", "11111111.000", "0.000")},
        {"Backspace at the start of the row the line wrapped into, and Right back down",
         {"type 0000000000112.345b", "key Left", "key Left", "key Left", "key Left", "key Left", "key Left", "key Left",
          "key Left", "key Backspace", "key Right"},
         "000000000112.345b",
         10,
         bristol_112},
    };
    std::string answer;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& step : c.steps) page->command(step);
        expect_line(c.shown, c.at, answer);
        page->command("key Enter");
        answer = c.answer;
        expect_answer(answer);
    }
}

TEST_F(WebPage, TabAndShiftTabMoveTheFocusOnAndTypeNothing) {
    page->command("type 112.345");
    for (const char* key : {"key Tab", "key ShiftTab"}) {
        SCOPED_TRACE(key);
        page->command(key);
        EXPECT_NE(page->command("focus"), std::vector<std::string>{"terminal"});
        expect_line("112.345", 7);
        page->command("tap 10 18");  // back to the terminal
        EXPECT_EQ(page->command("focus"), std::vector<std::string>{"terminal"});
    }
    enter("b");
    expect_answer(bristol_112);
}

// The lap time on the screen, selected with the mouse, copied by each of the keys that copy, and pasted back
// by each of the ways to paste.
TEST_F(WebPage, TheSelectionIsCopiedAndTheClipboardPasted) {
    enter("112.345b");
    expect_answer(bristol_112);
    const std::string lap = "17.987";
    const std::string place = "doubleclick " + std::to_string(bristol_112.find(lap) + 1) + " 0";
    for (const char* key : {"key CtrlC", "key CtrlShiftC", "key CtrlInsert"}) {
        SCOPED_TRACE(key);
        page->command("clipboard none");
        page->command(place);
        page->command(key);
        EXPECT_EQ(page->command("clipboard"), std::vector<std::string>{lap});
        expect_answer(bristol_112);  // nothing typed
    }
    for (const char* key : {"key CtrlV", "key ShiftInsert", "rightclick"}) {
        SCOPED_TRACE(key);
        if (std::string(key) == "rightclick") {
            // The browser's menu pastes into the terminal's input, which the click leaves under the pointer.
            EXPECT_EQ(page->command("rightclick 30 5"), std::vector<std::string>{"under"});
            page->command("paste " + lap);
        } else {
            page->command(key);
        }
        expect_line(lap, lap.size(), bristol_112);
        page->command("key CtrlU");
    }
    enter("112.345b");
    expect_answer(bristol_112);
}

// A tap brings the keyboard to the terminal, and what a phone's keyboard gives, committed text and composed
// text alike, is typed as keys are.
TEST_F(WebPage, APhoneKeyboardTypesAsKeysDo) {
    page->command("blur");
    EXPECT_EQ(page->command("focus"), std::vector<std::string>{"page"});
    page->command("tap 40 10");
    EXPECT_EQ(page->command("focus"), std::vector<std::string>{"terminal"});
    page->command("compose 112.3");
    expect_line("112.3", 5);  // the input method hands its text over once the composition ends
    page->command("type 45b");
    expect_line("112.345b", 8);
    page->command("key Enter");
    expect_answer(bristol_112);
}

// The page has a heading; the screen can be read, the menu and the prompt; and the log, a live region, is told
// the first screen, then each answer or error line as it comes, even one the same as the last, and not the
// menu again.
TEST_F(WebPage, AScreenReaderReadsTheScreenAndHearsEachAnswer) {
    std::vector<std::string> tree = page->command("accessible");
    EXPECT_TRUE(holds(tree, "heading 1 korvane2: lap times of 19 race tracks"));
    EXPECT_TRUE(holds(tree, "live log: polite"));
    const std::vector<std::string> menu_said = spoken(menu);
    EXPECT_EQ(texts_in(tree, "region"), menu_said);
    EXPECT_EQ(page->command("heard"), menu_said);
    std::vector<std::string> said = menu_said;
    std::string above;  // an answer the same as the one above gives the same screen: the line is seen typed first
    for (const auto& [line, answer] : {std::pair{"112.345b", bristol_112}, std::pair{"112.345b", bristol_112},
                                       std::pair{"0b", bad_speed}, std::pair{"1B", bad_letter}}) {
        SCOPED_TRACE(line);
        page->command(std::string("type ") + line);
        expect_line(line, std::strlen(line), above);
        page->command("key Enter");
        expect_answer(answer);
        above = answer;
        const std::vector<std::string> answer_said = spoken(answer);
        said.insert(said.end(), answer_said.begin(), answer_said.end());
        std::vector<std::string> screen_said = answer_said;
        screen_said.insert(screen_said.end(), menu_said.begin(), menu_said.end());
        tree = page->command("accessible");
        EXPECT_EQ(texts_in(tree, "region"), screen_said);
        EXPECT_EQ(page->command("heard"), said);
    }
}

// At the end the log says so, after the banner, and the focus goes to the button that starts the program again.
TEST_F(WebPage, TheEndIsToldAndTheFocusGoesToTheButtonThatStartsAgain) {
    enter("q");
    expect_ended();
    const std::vector<std::string> tree = page->command("accessible");
    std::vector<std::string> said = page->command("heard");
    ASSERT_GE(said.size(), 2u);
    said.erase(said.begin(), said.end() - 2);
    EXPECT_EQ(said, (std::vector<std::string>{spoken(banner).front(), "korvane2 has ended."}));
    EXPECT_TRUE(holds(tree, "focused button Start it again"));
    EXPECT_EQ(page->command("focus"), std::vector<std::string>{"button Start it again"});
}

// Everything that must be seen, within the visual viewport, and no scrolling sideways; the terminal as large
// as the room lets it be in one direction.
const std::vector<std::string> whole_in_view = {
    "NORTH WILKESBORO: inside", "QUIT/EXIT: inside", "( example: 112.345b ):: inside",
    "cursor: inside",           "sideways: fits",    "room: filled"};

TEST_F(WebPage, WholeTerminalFitsEveryWindow) {
    const struct {
        const char* window;
        const char* viewport;  // CSS pixels, device pixel ratio, kind
    } windows[] = {
        {"a phone, portrait, 320 px wide", "320 640 2 mobile"},
        {"a phone, portrait, 390 px wide", "390 844 3 mobile"},
        {"a phone, landscape", "844 390 3 mobile"},
        {"a desktop", "1280 800 1 desktop"},
        {"a large desktop", "1920 1080 1 desktop"},
        {"a desktop at 200% zoom", "640 400 2 desktop"},
    };
    for (const auto& w : windows) {
        page->command(std::string("viewport ") + w.viewport);
        page->command("load");
        expect_screen(menu_below(""), prompt_end, menu_prompt_row);
        EXPECT_EQ(page->command("fits"), whole_in_view) << w.window;
    }
    // A phone turned while the program runs: the terminal follows without a reload.
    page->command("viewport 390 844 3 mobile");
    page->command("load");
    page->command("type 112.3");
    page->command("viewport 844 390 3 mobile");
    EXPECT_EQ(page->command("fits"), whole_in_view) << "turned to landscape";
    page->command("viewport 390 844 3 mobile");
    EXPECT_EQ(page->command("fits"), whole_in_view) << "turned back to portrait";
}

TEST_F(WebPage, PromptStaysInViewWhenAKeyboardTakesTheLowerHalf) {
    // The page asks for the window's contents to be resized under a keyboard, and the window shrinks; a browser
    // that does not (Safari) shrinks the visual viewport alone. The text keeps its size, and the rows scroll:
    // the prompt and the cursor are in view, not always the menu's top.
    const std::vector<std::string> prompt_in_view = {"( example: 112.345b ):: inside", "cursor: inside",
                                                     "sideways: fits"};
    for (const char* phone : {"390 844 3 mobile", "844 390 3 mobile"}) {
        for (const bool window_shrinks : {true, false}) {
            page->command(std::string("viewport ") + phone);
            page->command("load");
            page->command("type 112.3");
            std::istringstream size(phone);
            int width, height;
            size >> width >> height;
            if (window_shrinks) {
                page->command("viewport " + std::to_string(width) + " " + std::to_string(height / 2) + " 3 mobile");
            } else {
                page->command("keyboard " + std::to_string(height / 2));
            }
            const std::vector<std::string> fits = page->command("fits");
            ASSERT_EQ(fits.size(), whole_in_view.size());
            EXPECT_EQ(std::vector<std::string>(fits.begin() + 2, fits.begin() + 5), prompt_in_view)
                << phone << ", its lower half a keyboard, " << (window_shrinks ? "the window" : "the visual viewport")
                << " shrunk";
            enter("45b");
            expect_answer(bristol_112);
        }
    }
}

TEST_F(WebPage, StartAgainWorksOfflineFromTheKeptSite) {
    // Once opened, the service worker keeps every file of the site but itself, in a cache of this release.
    const std::vector<std::string> cached = page->command("cached");
    ASSERT_FALSE(cached.empty());
    EXPECT_TRUE(std::regex_match(
        cached[0], std::regex("cache korvane2 http://127\\.0\\.0\\.1:[0-9]+/ " +
                              std::regex_replace(KORVANE2_VERSION, std::regex("\\."), "\\.") + " [0-9a-f]{16}")))
        << cached[0];
    std::vector<std::string> site;
    for (const auto& file : std::filesystem::directory_iterator(KORVANE2_SITE_DIR)) {
        if (file.path().filename() != "service-worker.js") site.push_back(file.path().filename().string());
    }
    std::sort(site.begin(), site.end());
    EXPECT_EQ(std::vector<std::string>(cached.begin() + 1, cached.end()), site);

    // With nothing answering on the site's address, the page opens, runs, and starts again.
    page->command("offline");
    page->command("load");
    expect_screen(menu_below(""), prompt_end, menu_prompt_row);
    run_end_and_start_again();
}

// The caches the service worker keeps, by name.
std::vector<std::string> cache_names(Page* page) {
    std::vector<std::string> names;
    for (const std::string& line : page->command("cached names")) {
        if (line.rfind("cache ", 0) == 0) names.push_back(line.substr(line.rfind(' ') + 1));
    }
    return names;
}

// The same, once they are as `expected`, or after the deadline.
std::vector<std::string> caches_once(Page* page, const std::vector<std::string>& expected) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        std::vector<std::string> names = cache_names(page);
        if (names == expected || std::chrono::steady_clock::now() > end) return names;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

TEST_F(WebPage, ANewBuildTakesOverAndDropsTheOldCache) {
    const std::vector<std::string> first = cache_names(page);
    ASSERT_EQ(first.size(), 1u);
    // Another build on the same address, which the browser finds when it looks: its worker installs, takes
    // over and keeps the site anew, the old cache gone; the page runs from it, and the build after it is
    // taken the same way.
    page->command("serve service-worker.js next release");
    page->command("update");
    EXPECT_EQ(caches_once(page, {"next-release"}), std::vector<std::string>{"next-release"});
    page->command("load");
    expect_screen(menu_below(""), prompt_end, menu_prompt_row);
    page->command("serve service-worker.js as is");
    page->command("update");
    EXPECT_EQ(caches_once(page, first), first);
}

// The worker of a build that the next one has taken over from may still be asked for a file: it comes from the
// network, and the cache that the next build dropped is not made anew.
TEST_F(WebPage, AWorkerWhoseCacheIsGoneFetchesAndKeepsNothing) {
    ASSERT_EQ(cache_names(page).size(), 1u);
    EXPECT_EQ(page->command("drop"), std::vector<std::string>{"fetched"});
    EXPECT_EQ(cache_names(page), std::vector<std::string>{});
}

TEST_F(WebPage, ManifestMakesItInstallable) {
    EXPECT_EQ(page->command("manifest"),
              (std::vector<std::string>{"url /korvane2.webmanifest", "name korvane2: lap times of 19 race tracks",
                                        "display kStandalone", "startUrl /", "scope /", "themeColor rgba(32,32,32,1)",
                                        "backgroundColor rgba(32,32,32,1)", "icon-192.png: 192x192",
                                        "icon-512.png: 512x512"}));
}

TEST_F(WebPage, PolicyAllowsItsOwnScriptsAlone) {
    const std::vector<std::string> answer = page->command("policy");
    ASSERT_FALSE(answer.empty());
    ASSERT_EQ(answer[0].rfind("policy ", 0), 0u) << "the page states no policy";
    // The policy's directives, each with its sources.
    std::map<std::string, std::set<std::string>> policy;
    std::istringstream directives(answer[0].substr(7));
    for (std::string directive; std::getline(directives, directive, ';');) {
        std::istringstream words(directive);
        std::string name, source;
        words >> name;
        while (words >> source) policy[name].insert(source);
    }
    const std::set<std::string> none = {"'none'"}, self = {"'self'"};
    EXPECT_EQ(policy["default-src"], none);
    // Scripts of its own files, and the compiling of its own WebAssembly; nothing inline, no eval.
    EXPECT_EQ(policy["script-src"], (std::set<std::string>{"'self'", "'wasm-unsafe-eval'"}));
    for (const char* scripts : {"script-src-elem", "script-src-attr", "object-src", "child-src", "frame-src"}) {
        EXPECT_EQ(policy.count(scripts), 0u) << scripts << " would widen what runs";
    }
    for (const char* own : {"connect-src", "img-src", "worker-src", "manifest-src"}) {
        EXPECT_EQ(policy[own], self) << own;
    }
    EXPECT_EQ(policy["base-uri"], none);
    EXPECT_EQ(
        std::vector<std::string>(answer.begin() + 1, answer.end()),
        (std::vector<std::string>{"its own script: runs", "an inline script: blocked", "a data: script: blocked",
                                  "a script of another origin: blocked", "eval: blocked", "a timer of text: blocked"}));
}

// Before its first menu and when it cannot run, the page says what it is doing below the terminal.
class WebPageStarting : public testing::Test {
protected:
    static void SetUpTestSuite() { page = shared_page(); }
    void TearDown() override {
        page->command("serve korvane2.wasm as is");
        page->command("problems");  // failing requests are what these tests make
    }

    static std::vector<std::string> status_once(const std::string& begins) { return page->status_once(begins); }

    static Page* page;
};

Page* WebPageStarting::page = nullptr;

TEST_F(WebPageStarting, SaysItIsLoadingUntilTheFirstMenu) {
    page->command("serve korvane2.wasm held");
    page->command("open");
    EXPECT_EQ(status_once("status"), (std::vector<std::string>{"status Loading korvane2…", "terminal shown"}));
    EXPECT_EQ(page->wait_for(blank, 0, 0).rows, blank);  // the terminal, once the page has made it
    page->command("serve korvane2.wasm as is");
    EXPECT_EQ(page->wait_for(menu_below(""), prompt_end, menu_prompt_row).rows, menu_below(""));
    EXPECT_EQ(status_once("terminal"), std::vector<std::string>{"terminal shown"});
}

TEST_F(WebPageStarting, SaysWhyItCannotRunAndHowToServeIt) {
    const std::string serve =
        " Serve the page's folder over HTTP, for example with python3 -m http.server --bind "
        "127.0.0.1 -d build/web (build/web being that folder), and open "
        "http://127.0.0.1:8000/ in the browser.";
    const struct {
        const char* served;        // how korvane2.wasm is served
        const char* opened;        // how the page is opened
        std::string begins, ends;  // what the page says; between the two, the browser's own words
    } cases[] = {
        {"as is", "open file",
         "korvane2 cannot run from a file opened in the browser: browsers do not let such a page load its program "
         "(korvane2.wasm).",
         serve},
        // A served page speaks to a visitor, who can try again, not to whoever serves it.
        {"missing", "open",
         "korvane2 could not load its program, korvane2.wasm: the site answered 404 File not "
         "found. Try again later.",
         ""},
        {"cut", "open", "korvane2 could not load its program, korvane2.wasm: the network failed (",
         "). Check the connection, then try again."},
        {"broken", "open", "korvane2 could not start: its program, korvane2.wasm, came damaged or is not WebAssembly (",
         "). Try again later."},
        {"as is", "open nowasm",
         "korvane2 cannot run in this browser: it runs as WebAssembly, which this browser lacks or has turned off. "
         "Any current browser runs it, with WebAssembly allowed.",
         ""},
    };
    for (const auto& c : cases) {
        page->command(std::string("serve korvane2.wasm ") + c.served);
        page->command(c.opened);
        const std::vector<std::string> said = status_once("status " + c.begins);
        ASSERT_EQ(said.size(), 2u) << c.opened << ", korvane2.wasm served " << c.served;
        EXPECT_EQ(said.at(0).rfind("status " + c.begins, 0), 0u) << said.at(0);
        EXPECT_TRUE(said.at(0).size() >= c.ends.size() &&
                    said.at(0).compare(said.at(0).size() - c.ends.size(), c.ends.size(), c.ends) == 0)
            << said.at(0);
        EXPECT_EQ(said.at(1), "terminal hidden") << c.opened << ", korvane2.wasm served " << c.served;
    }
}

}  // namespace
