// The web page as visitors meet it around the dialogue, in headless chromium: what a visit downloads and what
// the service worker keeps of it, the page offline at the site's own address and across two builds, how it says
// that something kept it from starting, its colours in high contrast, its size in every window and with its text
// enlarged, and its first menu, shown before the program runs.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "dialogue_texts.h"
#include "page.h"

namespace {

namespace fs = std::filesystem;

const int prompt_end = static_cast<int>(prompt.size());
constexpr int menu_prompt_row = 18;

using Lines = std::vector<std::string>;

bool begins(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// One browser for every test, started by the first and closed after the last.
Page* browser = nullptr;

class Browser : public testing::Environment {
    void TearDown() override {
        delete browser;
        browser = nullptr;
    }
};

testing::Environment* const browser_environment = testing::AddGlobalTestEnvironment(new Browser);

class Visit : public testing::Test {
protected:
    static void SetUpTestSuite() {
        if (browser == nullptr) browser = new Page(KORVANE2_SITE_DIR);
        page = browser;
    }

    // Each test leaves the server and the browser as the next expects them: the site as built, answered
    // without caching headers, the browser's cache off as in the other page tests.
    void TearDown() override {
        for (const char* line : {"online", "site as built", "caching off", "http off", "media off", "viewport off",
                                 "serve korvane2.wasm as is", "serve index.html as is"}) {
            page->command(line);
        }
        page->command("problems");  // the failing requests some of these tests make on purpose
    }

    static void expect_screen(const Lines& rows, int cursor_x, int cursor_y) {
        const Screen shown = page->wait_for(rows, cursor_x, cursor_y);
        EXPECT_EQ(shown.rows, rows);
        EXPECT_EQ(shown.cursor_x, cursor_x);
        EXPECT_EQ(shown.cursor_y, cursor_y);
    }

    static void expect_menu() { expect_screen(menu_below(""), prompt_end, menu_prompt_row); }

    static void enter(const std::string& line) {
        page->command("type " + line);
        page->command("key Enter");
    }

    static void expect_answer(const std::string& answer) {
        const auto lines = static_cast<int>(std::count(answer.begin(), answer.end(), '\n'));
        expect_screen(menu_below(answer), prompt_end, menu_prompt_row + lines);
    }

    // Once the worker controls the page and keeps the site: the name of its cache and the files in it.
    static Lines kept_site() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            Lines cached = page->command("cached");
            if (cached.size() > 1 || std::chrono::steady_clock::now() > end) return cached;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    // The names of the worker's caches, once they are `expected`, or after the deadline.
    static Lines caches_once(const Lines& expected) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            Lines names;
            for (const std::string& line : page->command("cached names")) {
                if (begins(line, "cache ")) names.push_back(line.substr(line.rfind(' ') + 1));
            }
            if (names == expected || std::chrono::steady_clock::now() > end) return names;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    static Page* page;
};

Page* Visit::page = nullptr;

// A first visit downloads each file once: the worker keeps what the page downloaded, from the browser's cache,
// and fetches only what the page did not need.
TEST_F(Visit, AFirstVisitDownloadsEachFileOnce) {
    page->command("forget");
    page->command("http on");
    page->command("load");
    expect_menu();
    const Lines cached = kept_site();
    ASSERT_GT(cached.size(), 1u);
    const Lines asked = page->command("downloads");
    for (const std::string& line : asked) {
        EXPECT_TRUE(std::regex_match(line, std::regex("/[^ ]* 1"))) << line;
        EXPECT_NE(line, "/index.html 1") << "index.html again, after the site's address";
    }
    for (std::size_t i = 1; i < cached.size(); ++i) {
        const std::string path = cached[i] == "index.html" ? "/" : "/" + cached[i];
        EXPECT_NE(std::find(asked.begin(), asked.end(), path + " 1"), asked.end()) << path << " never downloaded";
    }
}

// Offline, with the browser's own cache cleared, the site's address without a file name opens the page from
// the worker's cache, as its index.html does.
TEST_F(Visit, TheSitesOwnAddressOpensOffline) {
    page->command("forget");
    page->command("load");
    ASSERT_GT(kept_site().size(), 1u);
    page->command("http clear");
    page->command("offline");
    for (const char* address : {"", "index.html", "?from=home-screen"}) {
        const Lines started = page->command(std::string("start ") + address);
        ASSERT_EQ(started.size(), 1u);
        EXPECT_TRUE(begins(started[0], "started")) << "/" << address << ": " << started[0];
        expect_menu();
    }
    enter("112.345b");
    expect_answer(bristol_112);
}

// The next build on the same address, its files served with caching headers that let the browser keep the
// first build's a year: the next worker keeps the next build's bytes, every one, never the first build's that
// the browser still holds under the same names; and the page runs from them.
TEST_F(Visit, ANewBuildKeepsNoFileOfTheBuildBefore) {
    const fs::path next = fs::path(KORVANE2_SCRATCH_DIR) / "next-build";
    fs::remove_all(next);
    fs::create_directories(next);
    fs::copy(KORVANE2_SITE_DIR, next, fs::copy_options::recursive);
    for (const char* changed : {"page.js", "index.html"}) {
        std::ofstream(next / changed, std::ios::app) << (std::string(changed) == "page.js" ? "// the next build\n"
                                                                                        : "<!-- the next build -->\n");
    }
    // The next build's worker, written by the build's own script from the next build's files.
    std::smatch files;
    const std::string worker = read_file(fs::path(KORVANE2_SITE_DIR) / "service-worker.js");
    ASSERT_TRUE(std::regex_search(worker, files, std::regex("const files = \\[([^\\]]*)\\]")));
    const std::string list = std::regex_replace(std::regex_replace(files[1].str(), std::regex("'"), ""),
                                                std::regex(", "), ";");
    const std::string command = std::string("'") + CMAKE_PATH + "' -DTEMPLATE='" + KORVANE2_SOURCE_DIR +
                                "/web/service-worker.js' -DOUTPUT='" + (next / "service-worker.js").string() +
                                "' -DVERSION=" + KORVANE2_VERSION + " -DSITE='" + next.string() + "' '-DFILES=" +
                                list + "' -P '" + KORVANE2_SOURCE_DIR + "/cmake/web_worker.cmake'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    page->command("forget");
    page->command("http on");
    page->command("caching on");
    page->command("load");
    expect_menu();
    ASSERT_GT(kept_site().size(), 1u);
    const Lines first_names = page->command("cached names");
    ASSERT_EQ(first_names.size(), 1u);

    page->command("site " + next.string());
    page->command("update");
    std::smatch name;
    const std::string next_worker = read_file(next / "service-worker.js");
    ASSERT_TRUE(std::regex_search(next_worker, name, std::regex(" ([0-9a-f]{16})';")));
    ASSERT_EQ(caches_once({name[1].str()}), Lines{name[1].str()});
    const Lines compared = page->command("compare " + next.string());
    EXPECT_EQ(compared.size(), kept_site().size() - 1);
    for (const std::string& line : compared) EXPECT_TRUE(line.size() > 5 && line.ends_with(" same")) << line;
    page->command("load");
    expect_menu();
    enter("112.345b");
    expect_answer(bristol_112);
}

// A page that cannot start (here, its policy forbids compiling its WebAssembly) fails its start within the
// start's own deadline, saying what it waited for, rather than at every step of the tests after it.
TEST_F(Visit, APageThatNeverStartsFailsWithinAMinute) {
    page->command("forget");
    page->command("serve index.html without wasm");
    const auto begun = std::chrono::steady_clock::now();
    const Lines started = page->command("start");
    const auto took = std::chrono::steady_clock::now() - begun;
    ASSERT_EQ(started.size(), 1u);
    EXPECT_TRUE(begins(started[0], "not started within ")) << started[0];
    EXPECT_NE(started[0].find("waiting for the first menu, the page saying: korvane2 could not start"),
              std::string::npos)
        << started[0];
    EXPECT_LT(took, std::chrono::seconds(60));
}

// In high contrast, the terminal's text, its cursor and its selection are all in the system's colours, the
// cursor and the selection set apart from the text around them, in light and dark schemes alike.
TEST_F(Visit, HighContrastShowsTheCursorAndTheSelection) {
    page->command("load");
    expect_menu();
    for (const char* scheme : {"light", "dark"}) {
        page->command(std::string("media forced-colors=active prefers-color-scheme=") + scheme);
        page->command("doubleclick 21 7");  // BRISTOL
        EXPECT_EQ(page->command("contrast"),
                  (Lines{"text: CanvasText on Canvas", "cursor: Canvas on CanvasText", "selection: Highlight"}))
            << scheme;
    }
    page->command("media off");
}

}  // namespace
