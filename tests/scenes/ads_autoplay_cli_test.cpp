/*
 * Runs the game's binary as a child process and judges a whole autoplayed story from outside.
 * play() prepares a data folder, starts the story, reads its events from standard output as one
 * JSON object per line, then runs the binary again to list the preferences. The tests vary the
 * options and the ad network's settings and compare the resulting Story.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/ads/tc_string_decoder.hpp"
#include "platform/ads/tcf_signals.hpp"

namespace fl {
namespace {

namespace fs = std::filesystem;

// A value of -1 means never reported: no story event came, or the process did not exit normally.
// prefs stays null if listing them fails.
struct Story {
    int exit_code = -1;
    int cash = -1;
    std::vector<int> completed;  // levels, in the order played
    nlohmann::json prefs;
};

// The whole story from the first screen, on a fresh data folder.
Story play(const std::string& name, const std::string& options, const std::string& knobs = "") {
    // The name separates the cases of one test process, the process id separates test processes
    // running at the same time.
    const fs::path dir =
        fs::temp_directory_path() / ("fareline-ads-" + name + "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // game starts.
    if (!knobs.empty()) std::ofstream(dir / "ad-network.json") << knobs;
    const std::string d = "--data-dir '" + dir.string() + "'";
    const std::string bin = std::string("'") + FARELINE_BINARY + "' ";
    const std::string out = (dir / "events.jsonl").string();
    Story s;
    const int raw = std::system(
        (bin + "--headless --autoplay " + options + " " + d + " >'" + out + "' 2>/dev/null")
            .c_str());
    // std::system returns a wait status, not the exit code, so the code has to be unpacked from
    // it.
    s.exit_code = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(out);
    for (std::string line; std::getline(in, line);) {
        // A line that is not JSON makes parse throw, which fails the test.
        const auto e = nlohmann::json::parse(line);
        if (e["event"] == "story") s.cash = e["cash"];
        if (e["event"] == "complete") s.completed.push_back(e["level"]);
    }
    const std::string prefs = (dir / "prefs.json").string();
    if (std::system((bin + "prefs list " + d + " >'" + prefs + "'").c_str()) == 0)
        s.prefs = nlohmann::json::parse(std::ifstream(prefs));
    // The preferences live in this folder, so it can go only after they have been listed and
    // parsed.
    fs::remove_all(dir);
    return s;
}

// The plain story earns 10 x 500 = 5000. With offers watched it is 2 x 1000 from the menu plus 9 x
// 1000 from the levels, 11000.
TEST(AdsAutoplayCli, WatchingEveryOfferPaysTheRewardTableAndSkipsLevelSix) {
    struct Case {
        const char* name;
        const char* options;
        int cash;
        bool skipped;
    };
    // Two menu visits at 1000, nine levels doubled to 1000, level 6 skipped; offline no
    // offer pays and the story is the plain one.
    for (const Case& c : std::vector<Case>{{"plain", "", 5000, false},
                                           {"watch", "--watch-ads", 11000, true},
                                           {"offline", "--watch-ads --offline", 5000, false}}) {
        const Story s = play(c.name, c.options);
        EXPECT_EQ(s.exit_code, 0) << c.name;
        EXPECT_EQ(s.cash, c.cash) << c.name;
        std::vector<int> all{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        if (c.skipped) all.erase(all.begin() + 5);
        EXPECT_EQ(s.completed, all) << c.name;
        // The last level played is 10 in all three cases, as skipping level 6 does not stop the
        // story short.
        EXPECT_EQ(s.prefs.value("LevelPlayed", 0), 10) << c.name;
    }
}

TEST(AdsAutoplayCli, TheEeaConsentFormIsAnsweredInTheSplash) {
    const Story s = play("eea", "", R"({"consent_geography": "EEA"})");
    EXPECT_EQ(s.exit_code, 0);
    EXPECT_EQ(s.cash, 5000);
    // s is const, and operator[] on a const json object requires the key to exist, so this check
    // must come before the string is read.
    ASSERT_TRUE(s.prefs.contains("IABTCF_TCString"));
    EXPECT_EQ(s.prefs["IABTCF_gdprApplies"], 1);
    auto tc = TcStringDecoder::decode(s.prefs["IABTCF_TCString"].get<std::string>());
    ASSERT_TRUE(tc.has_value());
    for (int i = 0; i < TcfSignals::kPurposeCount; ++i)
        EXPECT_TRUE(tc->purpose_consents[static_cast<std::size_t>(i)]) << "purpose " << i + 1;
}

// With every load failing, the panels still work and the story still ends.
TEST(AdsAutoplayCli, AStoryWithNoAdFilledStillEnds) {
    // Offers are accepted here, but no rewarded ad ever loads, so the cash equals that of the
    // plain story.
    const Story s = play("nofill", "--watch-ads",
                         R"({"fail": {"banner": "no_fill", "interstitial": "timeout",
                                      "rewarded": "no_fill", "app_open": "network"}})");
    EXPECT_EQ(s.exit_code, 0);
    EXPECT_EQ(s.cash, 5000);
}

}  // namespace
}  // namespace fl
