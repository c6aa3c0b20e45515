#include <gtest/gtest.h>

#include "engine/mesh_renderer.hpp"
#include "engine/sphere_collider.hpp"
#include "level/game_manager.hpp"
#include "level/level_manager.hpp"
#include "level/player.hpp"
#include "support/test_runtime.hpp"

namespace fl {
namespace {

// A scene wired with nothing but the controllers and a bare taxi: every level's scripts run
// to their end, skipping each missing piece with an error line instead of crashing.
TEST(MissionWiring, UnwiredSceneRunsEveryScriptToItsEnd) {
    for (int level = 1; level <= 10; ++level) {
        test::TestRuntime t;
        t->prefs().set_int("levelNumber", level);
        Player* player = nullptr;
        GameObject* zone = nullptr;
        t.load("Bare", [&](Runtime& rt) {
            rt.create("GameManager")->add<GameManager>();
            auto* lm = rt.create("LevelManager")->add<LevelManager>();
            GameObject* taxi = rt.create("taxi");
            // Children as a taxi has them, figures with a body renderer, but no dress lists.
            for (int c = 0; c < 13; ++c) {
                GameObject* ch = rt.create("child", taxi);
                rt.create("head", ch);
                rt.create("body", ch)->add<MeshRenderer>();
            }
            player = taxi->add<Player>();
            taxi->set_active(false);
            lm->players = {taxi};
            lm->startPos = std::vector<GameObject*>(10, rt.create("start"));
            lm->levels = std::vector<GameObject*>(10, rt.create("root"));
            zone = rt.create("zone");
            zone->tag = "DROP";
            zone->add<SphereCollider>()->is_trigger = true;
        });
        t.frames(1);
        // No catalogue: no taxi is chosen, so show the bare one by hand.
        EXPECT_TRUE(t.logged("no level controller or vehicle catalogue")) << level;
        LevelManager::instance->player = player->game_object();
        player->game_object()->set_active(true);
        t.seconds(31);
        player->on_trigger_enter(*zone->get<SphereCollider>());
        t.seconds(10);
        EXPECT_FALSE(zone->active_self()) << level;
        EXPECT_TRUE(t.logged("missing scene object")) << level;
        const bool dresses = level != 1 && level != 2 && level != 5;
        EXPECT_EQ(t.logged("no dress material"), dresses) << level;
        EXPECT_EQ(t->prefs().get_int("TotalCash"), 500) << "still paid, level " << level;
    }
}

}  // namespace
}  // namespace fl
