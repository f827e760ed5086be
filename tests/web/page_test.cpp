// The web page as a user meets it, in headless chromium: each screen read back from the terminal's DOM, row by
// row with the cursor, against the dialogue's own texts.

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
// The prompt's row on a screen that shows the menu alone.
constexpr int menu_prompt_row = 18;

// The rows of a blank screen.
const std::vector<std::string> blank = rows_of({});

class WebPage : public testing::Test {
protected:
    static void SetUpTestSuite() { page = new Page(KORVANE2_SITE_DIR); }
    static void TearDownTestSuite() {
        delete page;
        page = nullptr;
    }

    void SetUp() override {
        page->command("load");
        // The first screen: the menu with the cursor after the prompt.
        expect_screen(menu_below(""), prompt_end, menu_prompt_row);
    }

    // Whatever a test did, the page loaded nothing from elsewhere, kept nothing, and the browser's console
    // showed no error and no violation of the page's security policy.
    void TearDown() override {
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

    // After the program has ended: a blank terminal without a cursor, and the line below it.
    static void expect_ended() {
        expect_screen(blank, -1, -1);
        EXPECT_EQ(page->command("ended"), std::vector<std::string>{"korvane2 has ended. Start it again"});
    }

    static Page* page;
};

Page* WebPage::page = nullptr;

TEST_F(WebPage, FirstScreenHasTheKeyboardAndTheProgramsGreyOnBlack) {
    EXPECT_EQ(page->command("focused"), std::vector<std::string>{"yes"});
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

TEST_F(WebPage, PasteOfSeveralLinesTypesEachLine) {
    // Each line is answered in turn. The last, without its line end, waits in the line being typed: its echo
    // came at once, before the answers' clears, as a terminal's typed-ahead echo does.
    page->command("paste 200i\\n112.345b\\n1");
    expect_answer(bristol_112);
    enter("b");
    expect_answer(report("Bristol", "1.000", "2020.799"));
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
    // A painted frame showed the banner alone, at the top of the cleared screen.
    bool banner_seen = false;
    std::vector<std::string> frame;
    for (const std::string& line : page->command("frames")) {
        if (line != "frame") {
            frame.push_back(line.substr(1, line.find_last_not_of(' ')));
            continue;
        }
        banner_seen = banner_seen || frame == rows_of({line_of(banner)});
        frame.clear();
    }
    EXPECT_TRUE(banner_seen) << "no frame showed the banner";
    // Nothing typed reaches the ended program or the terminal.
    enter("112.345b");
    page->command("key CtrlD");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    expect_ended();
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
    page->command("type 112.345b");
    page->command("key CtrlD");
    expect_answer(bristol_112);
    EXPECT_EQ(page->command("ended"), std::vector<std::string>{});
    page->command("key CtrlD");  // now at the start of a line
    expect_ended();
}

TEST_F(WebPage, StartAgainRunsTheProgramAfresh) {
    enter("112.345b");
    expect_answer(bristol_112);
    enter("q");
    expect_ended();
    page->command("again");
    expect_screen(menu_below(""), prompt_end, menu_prompt_row);
    enter("b");
    expect_answer(bad_speed);  // no speed carried over from the run before
}

TEST_F(WebPage, StartAgainIsReachedByTheKeyboard) {
    page->command("key CtrlD");
    expect_ended();
    page->command("again keyboard");  // Tab from the ended terminal to the button, and Enter
    expect_screen(menu_below(""), prompt_end, menu_prompt_row);
    EXPECT_EQ(page->command("focused"), std::vector<std::string>{"yes"});
}

}  // namespace
