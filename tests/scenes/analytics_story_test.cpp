// The whole story as the autoplay bot plays it, seen from analytics: the event log, the
// SDK's store and the studio's report of that one run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/analytics/event_store.hpp"

namespace fl {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Hands the arguments to the shell unquoted, so callers can add redirections and must quote their
// own paths. std::system returns a wait status, not an exit code, so the code is unpacked here; -1
// stands for a shell that could not be started or did not exit normally and matches none of the
// expected codes.
int run(const std::string& args) {
    const int raw = std::system((std::string("'") + FARELINE_BINARY + "' " + args).c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

TEST(AnalyticsStory, EveryMomentOfTheStoryIsLoggedKeptAndReported) {
    // The process id keeps test processes running at the same time out of each other's data, and
    // the wipe removes what an earlier process with the same id left when an ASSERT ended it
    // before the final cleanup.
    const fs::path dir =
        fs::temp_directory_path() / ("fareline-analytics-story-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string d = "--data-dir '" + dir.string() + "'";
    ASSERT_EQ(run("--headless --autoplay " + d + " >/dev/null 2>&1"), 0);

    // One list serves both checks below, the text log and the store, so order and spelling matter,
    // odd capitals and colon included. It grows to 11 opening moments, 4 for each of 10 levels and
    // the final menu: 52 entries.
    std::vector<std::string> moments{
        "UserConsent_Panel_Opened",
        "UserConsent_Panel_Yes_BtnClick",
        "UserConsent_Panel_Closed",
        "MainMenu_Screen_Opened",
        "MainMenu_Screen_Closed",
        "CarSelection_Screen_Opened",
        "CarSelection_Screen_closed",
        "ModeSelection_Screen_Opened",
        "ModeSelection_Screen_Closed",
        "Mode_0_LevelSelection_Screen_Opened",
        "Mode_0_LevelSelection_Screen_Closed",
    };
    // The store as the game leaves it reports every level as mode 0, level 1.
    for (int level = 1; level <= 10; ++level)
        for (const char* e : {"Mode_0_Level_1_Started", "Mode_0_Level_1_Complete",
                              "Mode_0_Level_1_Complete_Panel_Close", "Mode_0_Level_:1_closed"})
            moments.push_back(e);
    moments.push_back("MainMenu_Screen_Opened");

    // The log opens with three lines of its own before the moments, while the store opens with a
    // single login record, so the two are compared at different offsets.
    std::vector<std::string> expected_log{"Enabling data collection.", "Set user properties.",
                                          "Logging a login event."};
    expected_log.insert(expected_log.end(), moments.begin(), moments.end());
    std::vector<std::string> log;
    std::ifstream in(dir / "EventLog.txt");
    for (std::string line; std::getline(in, line);) {
        ASSERT_EQ(line.front(), '[') << line;
        const auto at = line.find("]AnalyticsService - ");
        ASSERT_NE(at, std::string::npos) << line;
        // 20 is the length of the marker searched for above, which leaves just the message after
        // the timestamp and service name.
        log.push_back(line.substr(at + 20));
    }
    // Has to stop the test on a short log, because the next check builds a range of
    // expected_log.size() entries from its start.
    ASSERT_GE(log.size(), expected_log.size());
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + expected_log.size()),
              expected_log);
    // Whatever the quit's teardown adds can only be screens closing.
    for (std::size_t i = expected_log.size(); i < log.size(); ++i)
        EXPECT_THAT(log[i], ::testing::AnyOf(HasSubstr("_Closed"), HasSubstr("_closed")));

    // The store: the login, then the same moments, each with the context of its moment.
    std::vector<std::string> kept;
    std::vector<int> started_at;
    std::string session;
    // The game process has already ended, since run() waits for it, so this reads the finished
    // store and opens it read-only.
    EventStore((dir / EventStore::kFileName).string(), EventStore::Mode::ReadOnly)
        .each([&](const EventRecord& e) {
            kept.push_back(e.event);
            // The first record sets the session that every later record must share: one run is one
            // session.
            if (session.empty()) session = e.session;
            EXPECT_EQ(e.session, session);
            const auto c = nlohmann::json::parse(e.context);
            if (e.event == "Mode_0_Level_1_Started") {
                EXPECT_EQ(c["scene"], "Gameplay");
                // The event name says level 1 for every level, so only the context can show that
                // the ten starts belong to levels 1 to 10 in order.
                started_at.push_back(c["levelNumber"]);
            }
        });
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(kept.front(), "login");
    EXPECT_EQ(std::vector<std::string>(kept.begin() + 1,
                                       kept.begin() + 1 + static_cast<long>(moments.size())),
              moments);
    EXPECT_EQ(started_at, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));

    const fs::path report = dir / "report.txt";
    ASSERT_EQ(run("analytics report " + d + " >'" + report.string() + "'"), 0);
    std::ifstream r(report);
    std::ostringstream text;
    text << r.rdbuf();
    for (int level = 1; level <= 10; ++level) {
        std::ostringstream row;
        // std::left and std::right stay in force, but setw covers only the next value. For level 3
        // the row is two spaces, "3" padded to 8, then 1, 1 and 0 right-aligned in 9, 11 and 24
        // columns. The newline ties the match to the end of the row.
        row << "  " << std::left << std::setw(8) << level << std::right << std::setw(9) << 1
            << std::setw(11) << 1 << std::setw(24) << 0 << "\n";
        EXPECT_THAT(text.str(), HasSubstr(row.str())) << "level " << level;
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace fl
