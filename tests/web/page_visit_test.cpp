// The web page as visitors meet it around the dialogue, in headless chromium: what a visit downloads and what
// the service worker keeps of it, the page offline at the site's own address and across two builds, how it says
// that something kept it from starting, its colours in high contrast, its size in every window and with its text
// enlarged, and its first menu, shown before the program runs.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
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

using Lines = std::vector<std::string>;

bool begins(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The next build, in `folder`: this build's site with page.js and index.html changed, and its worker written by
// the build's own script from the next build's files.
bool next_build(const fs::path& folder) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy(KORVANE2_SITE_DIR, folder, fs::copy_options::recursive);
    for (const char* changed : {"page.js", "index.html"}) {
        std::ofstream(folder / changed, std::ios::app)
            << (std::string(changed) == "page.js" ? "// the next build\n" : "<!-- the next build -->\n");
    }
    std::smatch files;
    const std::string worker = read_file(fs::path(KORVANE2_SITE_DIR) / "service-worker.js");
    if (!std::regex_search(worker, files, std::regex("const files ?= ?\\[([^\\]]*)\\]"))) {
        ADD_FAILURE() << "no list of files in the worker";
        return false;
    }
    const std::string list =
        std::regex_replace(std::regex_replace(files[1].str(), std::regex("['\"]"), ""), std::regex(", ?"), ";");
    const std::string command = std::string("'") + CMAKE_PATH + "' -DTEMPLATE='" + KORVANE2_SOURCE_DIR +
                                "/web/service-worker.js' -DOUTPUT='" + (folder / "service-worker.js").string() +
                                "' -DVERSION=" + KORVANE2_VERSION + " -DSITE='" + folder.string() +
                                "' '-DFILES=" + list + "' -P '" + KORVANE2_SOURCE_DIR + "/cmake/web_worker.cmake'";
    if (std::system(command.c_str()) != 0) {
        ADD_FAILURE() << command;
        return false;
    }
    return true;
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
        for (const char* line :
             {"online", "site as built", "caching off", "fresh off", "phone off", "http off", "media off",
              "viewport off", "serve korvane2.wasm as is", "serve index.html as is", "serve xterm.js as is"}) {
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

    static Lines status_once(const std::string& start) { return page->status_once(start); }
    // The page lets its line go in the frame after the menu's.
    static Lines status_becomes(const Lines& expected) { return page->status_becomes(expected); }

    static Page* page;
};

Page* Visit::page = nullptr;

// A first visit downloads each file once: the worker keeps what the page downloaded, from the browser's cache,
// and fetches only what the page did not need; on a host just updated too, whose files a browser takes as
// stale at once (the worker may then find a copy the browser checks with the host, which sends nothing again:
// no download). The page and the browser ask for each file once. On a phone's
// network, the page's files come in two round trips whatever its weight: the page, then every file the program needs to
// answer, each asked for before the first of them has come (fetched one after another, each would be a round trip of
// its own, half a second on that network).
TEST_F(Visit, AFirstVisitDownloadsEachFileOnceAndAsksForWhatTheProgramNeedsAtOnce) {
    const char* needed[] = {"/xterm.css", "/xterm.js", "/korvane2.js", "/page.js", "/korvane2.wasm"};
    for (const char* network : {"off", "on"}) {
        SCOPED_TRACE(std::string("a phone's network ") + network);
        page->command("forget");
        page->command("http on");
        page->command("fresh on");
        page->command(std::string("phone ") + network);
        page->command("load");
        expect_menu();
        const Lines cached = kept_site();
        ASSERT_GT(cached.size(), 1u);
        // What the page and the browser asked for ("PATH asked A came C", in milliseconds, in the order asked;
        // the worker's own requests are not the page's): each file once.
        struct Request {
            double asked = -1, came = -1;
        };
        std::map<std::string, Request> requests;
        for (const std::string& line : page->command("waterfall")) {
            char path[256];
            Request r;
            if (std::sscanf(line.c_str(), "%255s asked %lf came %lf", path, &r.asked, &r.came) < 2) continue;
            EXPECT_EQ(requests.count(path), 0u) << path << " asked for again, at " << r.asked << " ms";
            requests.emplace(path, r);
        }
        double first_came = 1e9;
        for (const char* file : needed) {
            ASSERT_EQ(requests.count(file), 1u) << file << " never asked for";
            if (requests[file].came >= 0) first_came = std::min(first_came, requests[file].came);
        }
        if (std::string(network) == "on") {
            for (const char* file : needed) {
                EXPECT_LT(requests[file].asked, first_came) << file << " asked for at " << requests[file].asked
                                                            << " ms, once a file had come at " << first_came << " ms";
            }
        }
        const Lines sent = page->command("downloads");
        for (const std::string& line : sent) {
            EXPECT_TRUE(std::regex_match(line, std::regex("/[^ ]* 1"))) << line;
            EXPECT_NE(line, "/index.html 1") << "index.html again, after the site's address";
        }
        for (std::size_t i = 1; i < cached.size(); ++i) {
            const std::string path = cached[i] == "index.html" ? "/" : "/" + cached[i];
            EXPECT_NE(std::find(sent.begin(), sent.end(), path + " 1"), sent.end()) << path << " not downloaded once";
        }
        EXPECT_EQ(page->command("problems"), Lines{});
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
    ASSERT_TRUE(next_build(next));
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

// A host half-way through an update, its files of two builds: the next build's worker, with one file still the
// build before's. On a first visit the worker keeps none of the mixed set (its install fails, and no cache is
// left), and the page runs from the network.
TEST_F(Visit, AHostHalfWayThroughAnUpdateHasNothingKept) {
    const fs::path next = fs::path(KORVANE2_SCRATCH_DIR) / "next-build";
    const fs::path mixed = fs::path(KORVANE2_SCRATCH_DIR) / "mixed-build";
    ASSERT_TRUE(next_build(next));
    for (const char* old : {"page.js", "index.html"}) {
        SCOPED_TRACE(std::string(old) + " of the build before");
        fs::remove_all(mixed);
        fs::copy(next, mixed, fs::copy_options::recursive);
        fs::copy_file(fs::path(KORVANE2_SITE_DIR) / old, mixed / old, fs::copy_options::overwrite_existing);
        page->command("site " + mixed.string());
        page->command("forget");
        page->command("http on");
        page->command("load");
        expect_menu();
        EXPECT_EQ(page->command("worker"), Lines{"no worker"});
        enter("112.345b");
        expect_answer(bristol_112);
    }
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

// What the page says when something keeps the program from starting, in a visitor's words (no advice on serving
// the page, which is only for a page opened as a file), and its "Try again", which starts the program in the same
// page once the files come.
TEST_F(Visit, AFailedStartSaysWhatFailedAndTriesAgainWithoutAReload) {
    const struct {
        const char* file;
        const char* how;  // how the server answers it the first time
        std::string says;
    } cases[] = {
        {"korvane2.wasm", "cut", "korvane2 could not load its program, korvane2.wasm: the network failed ("},
        {"korvane2.wasm", "missing",
         "korvane2 could not load its program, korvane2.wasm: the site answered 404 File not found. Try again later."},
        {"korvane2.wasm", "broken",
         "korvane2 could not start: its program, korvane2.wasm, came damaged or is not "
         "WebAssembly ("},
        {"xterm.js", "cut",
         "korvane2 could not load its files (xterm.js): the network failed, or the site is not "
         "answering. Check the connection, then try again."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.how);
        page->command("forget");
        page->command(std::string("serve ") + c.file + " " + c.how);
        page->command("open");
        Lines said = status_once("status korvane2 could not");
        ASSERT_EQ(said.size(), 2u);
        EXPECT_TRUE(begins(said[0], "status " + c.says)) << said[0];
        EXPECT_EQ(said[0].find("http.server"), std::string::npos) << said[0];
        EXPECT_EQ(said[1], "terminal hidden");
        page->command(std::string("serve ") + c.file + " as is");
        EXPECT_EQ(page->command("press Try again"), Lines{});
        expect_menu();
        EXPECT_EQ(status_becomes(Lines{"terminal shown"}), Lines{"terminal shown"});
        EXPECT_EQ(page->command("same"), Lines{"same page"});
        enter("112.345b");
        expect_answer(bristol_112);
    }
}

// The windows of the size people use, a phone turned either way and a desktop at 200% zoom: the page fits
// exactly, with nothing to scroll and its footer in view, while the program runs and after its end.
TEST_F(Visit, NoWindowScrolls) {
    for (const char* window : {"1280 800 1 desktop", "1440 900 1 desktop", "1366 768 1 desktop", "1920 1080 1 desktop",
                               "640 400 2 desktop", "320 640 2 mobile", "390 844 3 mobile", "844 390 3 mobile"}) {
        SCOPED_TRACE(window);
        page->command(std::string("viewport ") + window);
        page->command("load");
        expect_menu();
        EXPECT_EQ(page->command("seen"), (Lines{"cursor: inside", "page: fits", "footer: inside"}));
        enter("q");
        expect_screen(rows_of({}), -1, -1);
        EXPECT_EQ(page->command("seen"), (Lines{"cursor: not shown", "page: fits", "footer: inside"}));
    }
}

// The terminal's font size, CSS pixels and the device's.
struct Text {
    double css = 0, device = 0;
};
Text text_size(Page* page) {
    Text size;
    const Lines said = page->command("text");
    if (said.size() == 1) std::sscanf(said[0].c_str(), "font %lf device %lf", &size.css, &size.device);
    return size;
}

// The page's own control makes the text twice the fitted size, in every window; the view then follows the
// cursor: the typed line up to the cursor in view however long it grows, sideways too, and the answer.
TEST_F(Visit, LargerTextIsTwiceTheFittedSizeAndTheViewFollowsTheCursor) {
    const struct {
        const char* viewport;
        bool answer_in_view;  // whether the answer's row fits above the prompt's in the enlarged view
    } windows[] = {
        {"1280 800 1 desktop", false},
        {"320 640 2 mobile", true},
        {"390 844 3 mobile", true},
        {"844 390 3 mobile", false},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.viewport);
        page->command(std::string("viewport ") + w.viewport);
        page->command("load");
        expect_menu();
        const Text fitted = text_size(page);
        EXPECT_EQ(page->command("press Larger text"), Lines{});
        const Text larger = text_size(page);
        EXPECT_GE(larger.css, 2 * fitted.css - 0.1) << fitted.css << " px fitted, " << larger.css << " px larger";
        std::printf("%s: %.1f px fitted, %.1f px larger (%.1f device px)\n", w.viewport, fitted.css, larger.css,
                    larger.device);
        page->command("type 112.3");
        EXPECT_EQ(page->command("seen 112.3"),
                  (Lines{"112.3: inside", "112.3's row: in view", "cursor: inside", "page: fits", "footer: inside"}));
        page->command("type 45b");
        page->command("key Enter");
        expect_answer(bristol_112);
        // The prompt's row in view, and the answer's where the two fit; across, the cursor.
        const Lines seen = page->command("seen At Bristol|SPEED IN MPH");
        ASSERT_EQ(seen.size(), 7u);
        if (w.answer_in_view) {
            EXPECT_EQ(seen[1], "At Bristol's row: in view");
        }
        EXPECT_EQ(seen[3], "SPEED IN MPH's row: in view");
        EXPECT_EQ(Lines(seen.begin() + 4, seen.end()), (Lines{"cursor: inside", "page: fits", "footer: inside"}));
        // A long line, wrapped: what was typed last, and the cursor after it.
        page->command("type 000000000000000000000000000000000000000000000000000000000001");
        EXPECT_EQ(page->command("seen 0000000001"), (Lines{"0000000001: inside", "0000000001's row: in view",
                                                           "cursor: inside", "page: fits", "footer: inside"}));
        EXPECT_EQ(page->command("press Larger text"), Lines{});
        EXPECT_NEAR(text_size(page).css, fitted.css, 0.1) << "back to the fitted size";
    }
}

// Zoomed in, the text grows: at 200% twice the size the page fits at that window, larger on the screen than at
// 100%, and at 400% larger still, its cursor in view.
TEST_F(Visit, ZoomEnlargesTheText) {
    page->command("viewport 640 400 2 desktop");
    page->command("load");
    const Text fitted_at_200 = text_size(page);  // a window of that size, as the page finds it unzoomed
    page->command("viewport 1280 800 1 desktop");
    page->command("load");
    expect_menu();
    const Text at_100 = text_size(page);
    page->command("viewport 640 400 2 desktop");
    const Text at_200 = text_size(page);
    page->command("viewport 320 200 4 desktop");
    const Text at_400 = text_size(page);
    std::printf("zoom: %.1f device px at 100%%, %.1f at 200%%, %.1f at 400%%\n", at_100.device, at_200.device,
                at_400.device);
    EXPECT_GE(at_200.css, 2 * fitted_at_200.css - 0.1);
    EXPECT_GT(at_200.device, at_100.device);
    EXPECT_GT(at_400.device, at_200.device);
    EXPECT_EQ(page->command("seen"), (Lines{"cursor: inside", "page: fits", "footer: inside"}));
}

// A phone's keyboard, opened, leaves the text its size: the rows scroll, the prompt and the cursor in view.
TEST_F(Visit, AnOpenedKeyboardKeepsTheTextsSize) {
    for (const char* phone : {"390 844 3 mobile", "844 390 3 mobile"}) {
        for (const bool window_shrinks : {true, false}) {
            SCOPED_TRACE(std::string(phone) + (window_shrinks ? ", the window shrunk" : ", the visual viewport"));
            page->command(std::string("viewport ") + phone);
            page->command("load");
            expect_menu();
            const Text before = text_size(page);
            page->command("type 112.3");
            int width = 0, height = 0;
            std::sscanf(phone, "%d %d", &width, &height);
            if (window_shrinks) {
                page->command("viewport " + std::to_string(width) + " " + std::to_string(height / 2) + " 3 mobile");
            } else {
                page->command("keyboard " + std::to_string(height / 2));
            }
            EXPECT_NEAR(text_size(page).css, before.css, 0.1);
            EXPECT_EQ(page->command("seen SPEED IN MPH|112.3"),
                      (Lines{"SPEED IN MPH: inside", "SPEED IN MPH's row: in view", "112.3: inside",
                             "112.3's row: in view", "cursor: inside", "page: fits", "footer: inside"}));
        }
    }
}

// Until the program has drawn its first screen, the page shows it from its own text: the program's own, byte
// for byte, as the terminal shows it once the program runs. What is typed meanwhile, before the page's scripts
// have come or before the program's code has, is kept, in order, and answered once the program runs.
TEST_F(Visit, TheFirstScreenComesWithThePageAndWhatIsTypedMeanwhileIsAnswered) {
    for (const char* held : {"xterm.js", "korvane2.wasm"}) {
        SCOPED_TRACE(std::string(held) + " held back");
        page->command("forget");
        page->command(std::string("serve ") + held + " held");
        page->command("open early");
        Lines first = page->command("first");
        for (std::string& line : first) line.erase(0, 1);
        EXPECT_EQ(first, menu_lines);
        page->command(std::string("serve ") + held + " as is");
        expect_menu();
        for (std::string& line : first) {
            while (!line.empty() && line.back() == ' ') line.pop_back();
        }
        EXPECT_EQ(page->screen().rows, rows_of(first));
    }
    const std::string indy = report("Indy/Brickyard", "112.345", "80.716");
    for (const char* held : {"xterm.js", "korvane2.wasm"}) {
        SCOPED_TRACE(std::string(held) + " held back, typing");
        page->command("forget");
        page->command(std::string("serve ") + held + " held");
        page->command("open early");
        // A bare letter takes the speed before it: it is answered so only after the line before it.
        enter("112.345b");
        enter("i");
        page->command("type 11");
        page->command(std::string("serve ") + held + " as is");
        Lines rows = menu_below(indy);
        rows[menu_prompt_row + 1] = prompt + "11";
        expect_screen(rows, prompt_end + 2, menu_prompt_row + 1);
        enter("2.345b");
        expect_answer(report("Bristol", "112.345", "17.987"));
    }
}

}  // namespace
