// The save manager sits in every scene that can start a run: the first one loads the save
// file, and the level drives the taxi that file chose.
#include <gtest/gtest.h>

#include <filesystem>

#include "scenes/gameplay_fixture.hpp"
#include "state/catalogue.hpp"
#include "state/save_load.hpp"

namespace fl::test {
namespace {

struct SaveManagerScene : GameplayScene {
    ~SaveManagerScene() override { Catalogue::set_shared(nullptr); }  // back to the asset
};

TEST_F(SaveManagerScene, SavedCurrentVehicleIsTheTaxiOfTheLevelAndOneManagerSurvives) {
    Catalogue::set_shared(nullptr);
    std::filesystem::copy_file(std::string(FARELINE_TEST_DATA) + "/savefile/four_taxis.dat",
                               t.own_dir / "Fareline.dat");
    start(1);
    ASSERT_NE(SaveLoad::instance, nullptr);
    EXPECT_TRUE(t.logged("Loaded"));
    EXPECT_EQ(Catalogue::shared()->currentVehicle, 2);
    ASSERT_NE(lm().player, nullptr);
    ASSERT_EQ(lm().players.size(), 4u);
    EXPECT_EQ(lm().player, lm().players[2]);
    EXPECT_TRUE(lm().player->active_in_hierarchy());

    GameObject* manager = SaveLoad::instance->game_object();
    t->scenes().load("Gameplay");
    t.frames(2);
    EXPECT_EQ(SaveLoad::instance->game_object(), manager);
    int managers = 0;
    for (auto& o : t->objects()) managers += o->name == "SaveManager";
    EXPECT_EQ(managers, 1);
}

}  // namespace
}  // namespace fl::test
