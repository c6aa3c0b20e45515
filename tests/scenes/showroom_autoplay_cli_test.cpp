/*
 * Runs the built program as a user would and judges it by its exit status, its printed events and
 * the save it leaves. The first test sends an autoplay run into a private data folder, reads the
 * event lines, then has the program's own save dump turn the written file into JSON to check the
 * purchases. The second covers the refusal, once through the command line and once in process.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/runtime.hpp"
#include "engine/scene_manager.hpp"
#include "scenes/game_scenes.hpp"
#include "support/test_runtime.hpp"

namespace fl {
namespace {

namespace fs = std::filesystem;

int run(const std::string& args) {
    // The binary's path is quoted here, but args reaches the shell as written, so callers quote
    // their own paths and may add redirections.
    const int raw = std::system((std::string("'") + FARELINE_BINARY + "' " + args).c_str());
    // std::system returns a wait status, not the exit code; -1 marks a run that did not exit
    // normally, so it can match no expected status.
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// Counting starts at 1 because entry 0 comes free with the taxi: [true, false, true] gives 1, and
// an empty list gives 0.
int bought(const nlohmann::json& flags) {
    int n = 0;
    for (std::size_t i = 1; i < flags.size(); ++i) n += flags[i].get<bool>();
    return n;
}

// From a fresh data folder: the showroom leg buys taxi 1 and a part, and a level is played
// with that taxi before the run ends.
TEST(ShowroomAutoplayCli, BuysTaxiOneAndAPartAndPlaysALevelWithIt) {
    // The process id keeps test processes running at the same time out of each other's folder.
    const fs::path dir =
        fs::temp_directory_path() / ("fareline-showroom-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string d = "--data-dir '" + dir.string() + "'";
    const std::string out = (dir / "events.jsonl").string();
    ASSERT_EQ(run("--headless --scene Showroom --autoplay " + d + " >'" + out + "' 2>/dev/null"),
              0);
    nlohmann::json last;
    std::ifstream in(out);
    for (std::string line; std::getline(in, line);) {
        // Overwritten on each pass, so after the loop this holds the final event, the one checked
        // below.
        last = nlohmann::json::parse(line);
        EXPECT_NE(last["event"], "autoplay_failed") << line;
    }
    EXPECT_EQ(last["event"], "showroom");
    EXPECT_EQ(last["taxi"], 1);

    const std::string dump = (dir / "save.json").string();
    ASSERT_EQ(run("save dump '" + (dir / "Fareline.dat").string() + "' >'" + dump + "'"), 0);
    const auto save = nlohmann::json::parse(std::ifstream(dump));
    EXPECT_EQ(save["currentVehicle"], 1);
    EXPECT_TRUE(save["carCountPurchase"][1].get<bool>());
    // The save counts taxis from 1 in these names, so car2 is taxi 1. The sum over the four kinds
    // of part must be exactly one purchase.
    EXPECT_EQ(bought(save["car2ColorPurchase"]) + bought(save["car2RimPurchase"]) +
                  bought(save["car2DecalPurchase"]) + bought(save["car2BoardPurchase"]),
              1);
    fs::remove_all(dir);
}

TEST(AutoplayScenes, ASceneWithoutABotIsRefusedAtOnce) {
    const std::string out =
        (fs::temp_directory_path() / ("fareline-adlab-" + std::to_string(getpid()))).string();
    EXPECT_EQ(run("--headless --scene AdLab --autoplay --data-dir '" + out + "' 2>/dev/null"), 2);
    fs::remove_all(out);

    test::TestRuntime t;
    register_game_scenes(t->scenes());
    t->scenes().register_scene("Elsewhere", [](SceneBuild&) {});
    t->scenes().load("Elsewhere");
    EXPECT_FALSE(install_autoplay(*t));
}

}  // namespace
}  // namespace fl
