// The users' texts as the downloads carry them (the README, each download's README text and the manual page, as
// the build configures them) against the program's texts that every test shares: the number of tracks, the
// manual page's table of them, how long the banner stays, and the README's dialogue. A text that a change of a
// track or of the banner left stale fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "dialogue_texts.h"

namespace {

std::string contents(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file) << "cannot read " << path;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

struct UserText {
    const char* name;
    std::string text;
};

std::vector<UserText> user_texts() {
    const std::string texts = KORVANE2_BUILD_DIR "/user_texts/";
    return {
        {"README.md", contents(KORVANE2_SOURCE_DIR "/README.md")},
        {"README.TXT for DOS", contents(texts + "README-dos.txt")},
        {"README.txt for Windows", contents(texts + "README-windows.txt")},
        {"README.txt for Linux", contents(texts + "README-linux.txt")},
        {"the manual page", contents(KORVANE2_BUILD_DIR "/korvane2.1")},
    };
}

// The text with each run of white space (a line's end, the manual page's breaks) made one blank.
std::string one_line(const std::string& text) { return std::regex_replace(text, std::regex("\\s+"), " "); }

// Each text, made one line, with every statement of a fact in it, which it must state at least once.
template <typename Check>
void expect_each_text_states(const std::regex& statement, const char* fact, Check check) {
    for (const UserText& user_text : user_texts()) {
        SCOPED_TRACE(user_text.name);
        const std::string text = one_line(user_text.text);
        int statements = 0;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), statement); it != std::sregex_iterator(); ++it) {
            ++statements;
            check(*it);
        }
        EXPECT_GT(statements, 0) << "says nowhere " << fact;
    }
}

}  // namespace

TEST(UserTexts, EachStatesTheNumberOfTracksTheMenuLists) {
    expect_each_text_states(std::regex("([0-9]+|[A-Z]?[a-z]+teen) (NASCAR and IndyCar )?tracks"),
                            "how many tracks there are", [](const std::smatch& stated) {
                                EXPECT_EQ(stated[1].str(), std::to_string(std::size(tracks))) << stated.str();
                            });
}

// Every statement of the banner's moment ("the banner stays for X to Y s") lies within what the screen tests
// hold it to, its longest the clock's own, and none gives it in other words.
TEST(UserTexts, EachStatesTheBannersMomentAsTheScreensShowIt) {
    expect_each_text_states(
        std::regex("banner[^;:()]{0,40}? ([0-9]+(\\.[0-9]+)?) to ([0-9]+(\\.[0-9]+)?) s(econds)?\\b"),
        "how long the banner stays", [](const std::smatch& stated) {
            const double shortest = std::stod(stated[1]), longest = std::stod(stated[3]);
            EXPECT_GE(shortest, banner_shortest_seconds) << stated.str();
            EXPECT_LT(shortest, longest) << stated.str();
            EXPECT_EQ(longest, banner_longest_seconds_by_the_clock) << stated.str();
        });
    for (const UserText& user_text : user_texts()) {
        for (const char* other_words : {"two thirds", "2/3"}) {
            EXPECT_EQ(one_line(user_text.text).find(other_words), std::string::npos) << user_text.name;
        }
    }
}

// A download's text is read on a screen of 80 columns (DOS's, a console, a terminal), with the cursor after the
// line: every line fits in 79, as the download carries it and as it is written in the sources, where each fact
// stands as its name.
TEST(UserTexts, EachDownloadsTextFitsEightyColumnsFilledInAndAsWritten) {
    for (const char* name : {"README-dos.txt", "README-windows.txt", "README-linux.txt"}) {
        for (const std::string& path :
             {std::string(KORVANE2_BUILD_DIR "/user_texts/") + name, std::string(KORVANE2_SOURCE_DIR "/doc/") + name}) {
            std::istringstream lines(contents(path));
            int number = 0;
            for (std::string line; std::getline(lines, line);) {
                ++number;
                EXPECT_LE(line.size(), 79u) << path << ":" << number << ": " << line;
            }
        }
    }
}

// The manual page's table: a row a track, in the menu's order of the report names, each with its letter and
// the length of its lap.
TEST(UserTexts, ManualPageListsEveryTrackWithItsLetter) {
    const std::string page = contents(KORVANE2_BUILD_DIR "/korvane2.1");
    const std::string heading = "Letter\tTrack\tMiles a lap\n";
    const std::size_t start = page.find(heading);
    ASSERT_NE(start, std::string::npos) << page;
    const std::size_t end = page.find(".TE\n", start);
    ASSERT_NE(end, std::string::npos);
    std::istringstream rows(page.substr(start + heading.size(), end - start - heading.size()));
    const std::regex row("([a-z])\t([^\t]+)\t([0-9]+\\.[0-9]+)");
    std::size_t listed = 0;
    for (std::string line; std::getline(rows, line); ++listed) {
        std::smatch cells;
        ASSERT_TRUE(std::regex_match(line, cells, row)) << "row " << listed << ": " << line;
        ASSERT_LT(listed, std::size(tracks)) << "a row too many: " << line;
        EXPECT_EQ(cells[1].str(), std::string(1, tracks[listed].letter)) << line;
        EXPECT_EQ(cells[2].str(), tracks[listed].name) << line;
        EXPECT_EQ(cells[3].str(), tracks[listed].miles) << line;
    }
    EXPECT_EQ(listed, std::size(tracks));
}

// The README's dialogue is the screen after 112.345b: the answer above the menu, the cursor at the prompt.
TEST(UserTexts, ReadmeDialogueIsTheScreenAfterAnAnswer) {
    const std::string readme = contents(KORVANE2_SOURCE_DIR "/README.md");
    const std::size_t section = readme.find("\n## A dialogue\n");
    ASSERT_NE(section, std::string::npos);
    const std::size_t start = readme.find("\n```\n", section);
    ASSERT_NE(start, std::string::npos);
    const std::size_t end = readme.find("\n```\n", start + 4);
    ASSERT_NE(end, std::string::npos);
    std::vector<std::string> shown;
    std::istringstream lines(readme.substr(start + 5, end - start - 5));
    for (std::string line; std::getline(lines, line);) shown.push_back(line);
    ASSERT_FALSE(shown.empty());
    ASSERT_EQ(shown.back().back(), '_') << "no cursor at the prompt";
    shown.back().pop_back();
    EXPECT_EQ(rows_of(shown), menu_below(bristol_112));
}

// Each text names both of the program's answers to a wrong input as it writes them, in quotes (or, in the README,
// as code); the wrong letter's whole, or by its start up to the example.
TEST(UserTexts, EachNamesBothMessagesOfAWrongInput) {
    const auto words = [](const std::string& message) {
        const std::size_t first = message.find_first_not_of(' ');
        return message.substr(first, message.find_last_not_of(" \n") + 1 - first);
    };
    const std::string wrong_speed = words(bad_speed), wrong_letter = words(bad_letter);
    const std::string wrong_letter_start = wrong_letter.substr(0, wrong_letter.find("...") + 3);
    for (const UserText& user_text : user_texts()) {
        SCOPED_TRACE(user_text.name);
        const std::string text = one_line(user_text.text);
        const auto quoted = [&](const std::string& words) {
            return text.find('"' + words + '"') != std::string::npos ||
                   text.find('`' + words + '`') != std::string::npos;
        };
        EXPECT_TRUE(quoted(wrong_speed)) << wrong_speed;
        EXPECT_TRUE(quoted(wrong_letter) || quoted(wrong_letter_start)) << wrong_letter;
    }
}

// The README's links within itself lead to its headings (as GitHub names them: lower case, punctuation dropped,
// blanks as hyphens), and its links to files to files that are there.
TEST(UserTexts, ReadmeLinksLeadToItsHeadingsAndFiles) {
    const std::string readme = contents(KORVANE2_SOURCE_DIR "/README.md");
    std::vector<std::string> anchors;
    std::istringstream lines(readme);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("## ", 0) != 0) continue;
        std::string anchor;
        for (const char c : line.substr(3)) {
            if (std::isalnum(static_cast<unsigned char>(c))) anchor += static_cast<char>(std::tolower(c));
            if (c == ' ' || c == '-') anchor += '-';
        }
        anchors.push_back(anchor);
    }
    const std::regex link("\\]\\(([^)]+)\\)");
    int links = 0;
    for (auto it = std::sregex_iterator(readme.begin(), readme.end(), link); it != std::sregex_iterator(); ++it) {
        ++links;
        const std::string target = (*it)[1];
        if (target[0] == '#') {
            EXPECT_NE(std::find(anchors.begin(), anchors.end(), target.substr(1)), anchors.end()) << target;
        } else if (target.find("://") == std::string::npos) {
            EXPECT_TRUE(std::ifstream(KORVANE2_SOURCE_DIR "/" + target)) << target;
        }
    }
    EXPECT_GT(links, 0);
}

// Every text says where to report a problem, and all send it to the same address, the one the build gives.
TEST(UserTexts, EachSaysWhereToReportAProblem) {
    expect_each_text_states(std::regex("Report a problem to ([^ ,]+@[^ ,]*[a-z])"), "where to report a problem",
                            [](const std::smatch& stated) { EXPECT_EQ(stated[1].str(), KORVANE2_REPORT_TO); });
}
