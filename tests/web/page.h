// korvane2's web page in a browser, through the page driver (page_driver.py): what a user does, and what the
// terminal shows, read back from the page's DOM. The browser is chromium (through DevTools), or the engine that
// KORVANE2_PAGE_ENGINE names: firefox (Firefox ESR) or webkit (WebKitGTK), through WebDriver.
#ifndef KORVANE2_TESTS_WEB_PAGE_H
#define KORVANE2_TESTS_WEB_PAGE_H

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

// Where the page shows a text (the driver's "where"): its box in CSS pixels, and whether it is in view.
struct Place {
    bool shown = false, in_view = false;
    double left = 0, top = 0, right = 0, bottom = 0;
    std::string said;  // the driver's words, for a failure's message
};

struct Screen {
    std::vector<std::string> rows;     // 25 rows, each without its trailing blanks
    int cursor_x = -1, cursor_y = -1;  // 0-based; -1 when no cursor is shown
};

class Page {
public:
    // Starts the driver, which serves the site folder and starts the browser.
    explicit Page(const std::string& site);
    ~Page();
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;

    // Sends one command and returns the lines of its answer. A driver that fails, or does not answer within the
    // deadline, fails the test and gives an empty answer.
    std::vector<std::string> command(const std::string& line);

    // "chromium", "firefox" or "webkit".
    const std::string& engine() const { return engine_; }
    // Whether the browser has made its window as "viewport VIEWPORT" asks (not every engine can make every
    // window): when not, says why on the output.
    bool shows(const std::string& viewport);
    // Of a test program's tests that only chromium runs, by name ("NAME", or "ENGINE:NAME" for one engine), with
    // the reason: the running test's reason when the engine is another, else nullptr.
    const char* not_here(const std::map<std::string, const char*>& chromium_only) const;

    Screen screen();
    // The screen once it shows the rows and the cursor (-1, -1: none), or the last one seen when it did not
    // within the deadline, which fails the test, saying what it waited for.
    Screen wait_for(const std::vector<std::string>& rows, int cursor_x, int cursor_y);
    // What the page says below its terminal (the driver's "status") once its first line begins with `start`, or
    // what it said at the deadline, which fails the test.
    std::vector<std::string> status_once(const std::string& start);
    // The same, once it is `expected` whole.
    std::vector<std::string> status_becomes(const std::vector<std::string>& expected);
    // Where the page shows `text` (in the terminal's rows or its own lines), in view if anywhere.
    Place where(const std::string& text);

private:
    template <class Wanted>
    std::vector<std::string> status_when(const Wanted& wanted, const std::string& what);

    std::string engine_;
    pid_t pid_ = -1;
    int to_driver_ = -1, from_driver_ = -1;
    std::string pending_;  // read from the driver, not yet taken
    bool broken_ = false;
    bool answered_ = false;  // a command was sent before
};

#endif
