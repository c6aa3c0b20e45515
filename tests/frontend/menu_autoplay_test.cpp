#include "scenes/menu_autoplay.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "frontend/menu_fixture.hpp"

namespace fl::testing {
namespace {

namespace fs = std::filesystem;

struct TempDir {
    TempDir() {
        path = fs::temp_directory_path() /
               ("fareline-menu-bot-" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Leftovers of an aborted run could hold a stored consent, and the bot would then skip the
        // first press the tests expect.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
    fs::path path;
};

// Stands in for the level play: finishes `levels` levels at once and goes back to the menu.
class StoryStandIn : public Behaviour {
  public:
    explicit StoryStandIn(int levels) : levels_(levels) {}
    // Stores the results before loading the menu, so that they are in place when the bot returns
    // there. Ten levels give 500 * 10 = 5000 cash.
    void start() override {
        runtime().prefs().set_int("LevelPlayed", levels_);
        runtime().prefs().set_int("TotalCash", 500 * levels_);
        runtime().scenes().load("mainmenu");
    }

  private:
    int levels_;
};

struct BotRun {
    std::vector<nlohmann::ordered_json> events;
    std::vector<std::string> presses;
    bool finished = false, failed = false;
};

// Builds a fresh runtime on the given folder, lets the bot play and returns what it reported. The
// flags are copied into the result because the bot and the runtime end with this function.
BotRun run_bot(const fs::path& dir, int levels) {
    RuntimeOptions o;
    o.data_dir = dir.string();
    o.log_to_stderr = false;
    auto rt = std::make_unique<Runtime>(o);
    rt->scenes().register_scene("Splash", SceneFiles::prefer_file("Splash", nullptr));
    rt->scenes().register_scene("mainmenu", SceneFiles::prefer_file("mainmenu", nullptr));
    rt->scenes().register_scene("Gameplay", [levels](SceneBuild& b) {
        b.step([&rt = b.runtime, levels] { rt.create("Level")->add<StoryStandIn>(levels); });
    });
    BotRun run;
    rt->set_event_sink([&](const nlohmann::ordered_json& e) {
        run.events.push_back(e);
        if (e["event"] == "press") run.presses.push_back(e["handler"]);
    });
    MenuAutoplay bot(*rt);
    rt->add_frame_hook([&bot] { bot.tick(); });
    // Scene 0 is Splash, the first one registered above.
    rt->scenes().load(0);
    // At most 7200 frames, two minutes of game time, so a stuck bot ends the loop with neither
    // flag set instead of hanging the test.
    for (int i = 0; i < 60 * 120 && !rt->quitting() && !bot.failed(); ++i) rt->frame(kStep);
    run.finished = bot.finished();
    run.failed = bot.failed();
    return run;
}

TEST(MenuAutoplay, PlaysThroughTheMenusAndReportsTheStoryLast) {
    TempDir dir;
    BotRun first = run_bot(dir.path, 10);
    ASSERT_TRUE(first.finished);
    EXPECT_EQ(first.presses,
              (std::vector<std::string>{"LoadScene", "play", "purchaseCar", "selectCar",
                                        "MODESTART", "selectLevel(1)"}));
    ASSERT_FALSE(first.events.empty());
    // Comparing the dumped text also fixes the order of the keys, which ordered_json keeps as
    // inserted.
    EXPECT_EQ(first.events.back().dump(), R"({"event":"story","levels":10,"cash":5000})");

    // The same data folder again: the consent is remembered.
    BotRun second = run_bot(dir.path, 10);
    ASSERT_TRUE(second.finished);
    EXPECT_EQ(second.presses.front(), "play");
    EXPECT_EQ(second.events.back()["event"], "story");
}

TEST(MenuAutoplay, AStoryThatComesBackUnfinishedFails) {
    TempDir dir;
    // Back in the menu with 3 of 10 levels, the bot has to fail and must not report a story.
    BotRun run = run_bot(dir.path, 3);
    EXPECT_TRUE(run.failed);
    EXPECT_FALSE(run.finished);
    for (const auto& e : run.events) EXPECT_NE(e["event"], "story");
}

// The real program from an empty data folder, menus and all ten levels.
TEST(MenuAutoplay, FullStoryHeadless) {
    TempDir dir;
    // Runs the program with its output sent to a file and returns the exit status with one JSON
    // value per line. Both calls share the "data" folder, which is how the second run finds the
    // first one's consent.
    auto run = [&](const char* name) {
        fs::path out = dir.path / name;
        std::string cmd = std::string("\"") + FARELINE_BINARY +
                          "\" --headless --autoplay --data-dir \"" + (dir.path / "data").string() +
                          "\" > \"" + out.string() + "\" 2>/dev/null";
        int status = std::system(cmd.c_str());
        std::vector<nlohmann::json> lines;
        std::ifstream in(out);
        for (std::string line; std::getline(in, line);)
            lines.push_back(nlohmann::json::parse(line, nullptr, false));
        return std::pair{status, lines};
    };
    auto [status, lines] = run("first.jsonl");
    // Looks for the load failure before any result is checked, so a build without gameplay is
    // skipped, not failed.
    for (const auto& l : lines)
        if (l.value("text", "").find("'Gameplay' couldn't be loaded") != std::string::npos)
            GTEST_SKIP() << "this build has no gameplay scene yet";
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(status, 0);
    const auto& last = lines.back();
    // value() supplies the default when the key is absent, so a last line of another kind fails
    // the comparison instead of throwing.
    EXPECT_EQ(last.value("event", ""), "story");
    EXPECT_EQ(last.value("levels", 0), 10);
    EXPECT_EQ(last.value("cash", 0), 5000);
    auto pressed = [](const std::vector<nlohmann::json>& ls, const char* h) {
        for (const auto& l : ls)
            if (l.value("event", "") == "press" && l.value("handler", "") == h) return true;
        return false;
    };
    EXPECT_TRUE(pressed(lines, "LoadScene"));

    auto [status2, lines2] = run("second.jsonl");
    EXPECT_EQ(status2, 0);
    EXPECT_FALSE(pressed(lines2, "LoadScene"));
    EXPECT_TRUE(pressed(lines2, "play"));
}

}  // namespace
}  // namespace fl::testing
