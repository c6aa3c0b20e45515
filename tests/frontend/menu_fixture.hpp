#pragma once
// Runs the front end's scenes in a headless runtime: load a scene, press its buttons by
// handler name, step frames, read objects and preferences.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/button.hpp"
#include "engine/runtime.hpp"
#include "engine/scene_manager.hpp"
#include "frontend/mainmenu.hpp"
#include "garage/carcustems.hpp"
#include "scenes/scene_files.hpp"
#include "state/pref_keys.hpp"

namespace fl::testing {

inline constexpr double kStep = 1.0 / 60.0;

class MenuFixture : public ::testing::Test {
  protected:
    MenuFixture() {
        // A data folder of the test's own, never the player's.
        static int counter = 0;
        dir_ = std::filesystem::temp_directory_path() /
               ("fareline-menu-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        RuntimeOptions o = RuntimeOptions::for_tests();
        o.data_dir = dir_.string();
        rt = make_runtime(std::move(o));
    }
    ~MenuFixture() override {
        rt.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // The build's scene order; "Gameplay" is an empty stand-in: these tests only need it
    // to be loadable.
    static std::unique_ptr<Runtime> make_runtime(RuntimeOptions o) {
        auto r = std::make_unique<Runtime>(std::move(o));
        r->scenes().register_scene("Splash", SceneFiles::prefer_file("Splash", nullptr));
        r->scenes().register_scene("mainmenu", SceneFiles::prefer_file("mainmenu", nullptr));
        r->scenes().register_scene("Gameplay", [](SceneBuild& b) {
            b.step([&rt = b.runtime] { rt.create("GameplayRoot"); });
        });
        r->scenes().register_scene("Consent", SceneFiles::prefer_file("Consent", nullptr));
        return r;
    }

    // Loads a scene at once and runs its first frame.
    void open(const std::string& scene) {
        rt->scenes().load(scene);
        frames(2);
        ASSERT_EQ(rt->scenes().active_name(), scene);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) rt->frame(kStep);
    }
    void seconds(double s) { frames(static_cast<int>(s / kStep + 0.5)); }

    // Any object of the scene by name, active or not.
    GameObject* object(const std::string& name) const {
        for (const auto& o : rt->objects())
            if (o->name == name && !o->destroyed()) return o.get();
        return nullptr;
    }
    // The button calling this handler that can be pressed now, else the first one there is
    // (several panels have a close button calling the same handler).
    Button* button(const std::string& handler) const {
        Button* first = nullptr;
        for (Button* b : rt->find_components<Button>(true))
            for (const auto& h : b->on_click)
                if (h.name == handler) {
                    if (b->can_click()) return b;
                    if (!first) first = b;
                }
        return first;
    }
    // Presses like a player: only a button that can be pressed now does anything.
    bool press(const std::string& handler) {
        Button* b = button(handler);
        EXPECT_NE(b, nullptr) << "no button calls " << handler;
        return b && b->click();
    }
    bool can_press(const std::string& handler) const {
        Button* b = button(handler);
        return b && b->can_click();
    }

    PreferenceStore& prefs() { return rt->prefs(); }
    int pref(std::string_view key) { return prefs().get_int(std::string(key)); }
    mainmenu& menu() { return *mainmenu::Instance; }
    carcustems& garage() { return *carcustems::Instance; }

    std::filesystem::path dir_;
    std::unique_ptr<Runtime> rt;
};

}  // namespace fl::testing
