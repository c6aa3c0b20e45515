#pragma once
// The real gameplay scene in a test runtime, with an empty menu scene to return to.
#include <gtest/gtest.h>

#include <string>

#include "engine/button.hpp"
#include "engine/game_object.hpp"
#include "level/game_manager.hpp"
#include "level/level_manager.hpp"
#include "scenes/scene_files.hpp"
#include "scenes/ui_builder.hpp"
#include "support/test_runtime.hpp"

namespace fl::test {

struct GameplayScene : ::testing::Test {
    static constexpr double kStep = 1.0 / 60.0;
    TestRuntime t;
    int gameplay_loads = 0;
    double level_start = 0;  // game time of the level's first frame

    GameplayScene() {
        t->scenes().register_scene(
            "mainmenu", [](SceneBuild& b) { b.step([&r = b.runtime] { r.create("Menu"); }); });
        t->scenes().register_scene("Gameplay", SceneFiles::prefer_file("Gameplay", nullptr));
        t->scenes().on_loaded([this](const std::string& n) { gameplay_loads += n == "Gameplay"; });
    }

    // Loads the gameplay scene on `level` and runs its first frame.
    void start(int level) {
        t->prefs().set_int("levelNumber", level);
        t->scenes().load("Gameplay");
        t.frames(2);
        level_start = t->time().time;
    }
    GameManager& gm() { return *GameManager::instance; }
    LevelManager& lm() { return *LevelManager::instance; }
    double since_start() const { return t.rt->time().time - level_start; }

    // Runs frames until `done` holds; false if it did not within `seconds`.
    template <class F>
    bool until(F done, double seconds = 60) {
        for (int i = 0; i < static_cast<int>(seconds / kStep); ++i) {
            if (done()) return true;
            t->frame(kStep);
        }
        return done();
    }
    bool shown(GameObject* o) const { return o && o->active_in_hierarchy(); }
    // Presses a wired button the way a player does.
    bool press(GameObject* root, const std::string& handler) {
        Button* b = ui::find_button(root, handler);
        return b && b->click();
    }
    // Waits for the mission panel and presses its OK button.
    void take_the_fare() {
        ASSERT_TRUE(until([&] { return shown(gm().instructionpanel); }));
        ASSERT_TRUE(press(gm().instructionpanel, "OK"));
    }
};

}  // namespace fl::test
