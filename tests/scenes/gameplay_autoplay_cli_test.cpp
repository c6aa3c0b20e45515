/*
 * Runs the game binary as a child process and judges it from outside: by exit code, by the JSON
 * event lines on its standard output and by the preferences it leaves behind. Each bot mode gets a
 * wiped data directory, a stored starting level, one full run and then a listing of the store.
 * That order matters, because the separate processes share nothing but the directory.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace fl {
namespace {

namespace fs = std::filesystem;

// The shell's wait status is turned into an exit code, or -1 if the shell did not exit normally.
// The arguments reach the shell as written, so redirections work and paths need quotes.
int run(const std::string& args) {
    const int raw = std::system((std::string("'") + FARELINE_BINARY + "' " + args).c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// The automation entry point: level 1 on a fresh store, played to the menu, by the bot that
// drives with the autopilot and by the one that follows the route guidance alone.
TEST(GameplayAutoplayCli, PlaysTheStoredLevelThroughTenAndExitsAtTheMenu) {
    for (const std::string mode : {"", " --guided"}) {
        SCOPED_TRACE("bot" + mode);
        const fs::path dir =
            fs::temp_directory_path() / ("fareline-levels-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        const std::string d = "--data-dir '" + dir.string() + "'";
        // Writes the starting level with the binary's own prefs command, before the game opens the
        // same directory.
        ASSERT_EQ(run("prefs set levelNumber 1 " + d + " >/dev/null"), 0);
        const std::string out = (dir / "events.jsonl").string();
        // Standard error is dropped and kept out of the file, since every line in it is parsed as
        // JSON.
        ASSERT_EQ(run("--headless --scene Gameplay --autoplay" + mode + " " + d + " >'" + out +
                      "' 2>/dev/null"),
                  0);

        std::vector<int> completed;
        std::string last_scene;
        std::ifstream in(out);
        for (std::string line; std::getline(in, line);) {
            const auto e = nlohmann::json::parse(line);
            ASSERT_TRUE(e.contains("t")) << line;
            // The event carries the running total, not the reward: 500 is added per level, so
            // level 3 reports 1500 and level 10 the 5000 found in the store below.
            if (e["event"] == "complete") completed.push_back(e["cash"]);
            // Overwritten by each scene event, so what remains is the scene the run ended in.
            if (e["event"] == "scene") last_scene = e["name"];
            EXPECT_NE(e["event"], "autoplay_failed") << line;
        }
        EXPECT_EQ(completed,
                  (std::vector<int>{500, 1000, 1500, 2000, 2500, 3000, 3500, 4000, 4500, 5000}));
        EXPECT_EQ(last_scene, "mainmenu");
        const std::string prefs = (dir / "prefs.json").string();
        ASSERT_EQ(run("prefs list " + d + " >'" + prefs + "'"), 0);
        const auto stored = nlohmann::json::parse(std::ifstream(prefs));
        EXPECT_EQ(stored["TotalCash"], 5000);
        EXPECT_EQ(stored["LevelPlayed"], 10);
        // Cut-scene viewings are remembered by windowed play only.
        EXPECT_FALSE(stored.contains("SceneSeen1Open"));
        fs::remove_all(dir);
    }
    // Without --autoplay the option is refused with exit code 2.
    EXPECT_EQ(run("--headless --guided >/dev/null 2>&1"), 2) << "guided is a way of the bot";
}

}  // namespace
}  // namespace fl
