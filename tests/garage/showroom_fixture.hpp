#pragma once
// The showroom scene as the game builds it, in a headless runtime with a data folder of its
// own and a fresh authored catalogue: press its buttons by handler, step frames, read the
// catalogue and the save file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/button.hpp"
#include "engine/text.hpp"
#include "garage/vehicle_selection.hpp"
#include "scenes/scene_files.hpp"
#include "scenes/showroom_scene.hpp"
#include "state/atomic_file.hpp"
#include "state/catalogue.hpp"
#include "state/catalogue_fixture.hpp"
#include "state/save_data.hpp"
#include "state/save_data_codec.hpp"
#include "state/save_load.hpp"
#include "support/test_runtime.hpp"

namespace fl::test {

class ShowroomFixture : public ::testing::Test {
  protected:
    ShowroomFixture() {
        Catalogue::set_shared(authored_catalogue());
        t->scenes().register_scene(kShowroomScene,
                                   SceneFiles::prefer_file(kShowroomScene, nullptr));
        for (const char* n : {"mainmenu", "Gameplay"})
            t->scenes().register_scene(n, [n](SceneBuild& b) {
                b.step([&rt = b.runtime, n] { rt.create(std::string(n) + "Root"); });
            });
    }
    ~ShowroomFixture() override {
        t.rt.reset();
        Catalogue::set_shared(nullptr);
    }

    // Loads the showroom and lets its first frame and the delayed full look run.
    void open(double settle = 0.6) {
        t->scenes().load(kShowroomScene);
        t.frames(2);
        ASSERT_EQ(t->scenes().active_name(), kShowroomScene);
        ASSERT_NE(t->find_component<VehicleSelection>(), nullptr);
        t.seconds(settle);
    }
    VehicleSelection& vs() { return *t->find_component<VehicleSelection>(true); }
    CarData& cat() { return *Catalogue::shared(); }
    Car& car(int i) { return cat().cars[static_cast<std::size_t>(i)]; }

    Button* button(const std::string& handler) {
        Button* first = nullptr;
        for (Button* b : t->find_components<Button>(true))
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
        bool done = b && b->click();
        t.frames(1);
        return done;
    }
    // Shown by the showroom (a chooser panel around it may be closed).
    static bool shown(const Button* b) { return b && b->object().active_self(); }

    std::string save_path() { return t->app().data_dir() + SaveLoad::kFileName; }
    SaveData saved() {
        return SaveDataCodec::decode(AtomicFile::read(save_path(), SaveLoad::kMaxFileBytes));
    }
    bool saved_exists() { return std::filesystem::exists(save_path()); }

    TestRuntime t;
};

}  // namespace fl::test
