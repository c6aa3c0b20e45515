/*
 * Walks an object along three waypoints with a PathFollower and checks where it stands and faces
 * before enabling, past a corner, at the end and with time stopped.
 */
#include "roads/path_follower.hpp"

#include <gtest/gtest.h>

#include "engine/game_object.hpp"
#include "support/test_runtime.hpp"

namespace fl {
namespace {

TEST(PathFollower, WaitsUntilEnabledThenWalksToTheLastWaypointAndStops) {
    test::TestRuntime t;
    GameObject* walker = t->create("FEMEL1");
    auto* follower = walker->add<PathFollower>();
    follower->speed = 2.0f;
    std::vector<GameObject*> marks;
    for (Vec3 p : {Vec3{0, 0, 4}, Vec3{3, 0, 4}, Vec3{3, 0, 10}}) {
        marks.push_back(t->create("wp"));
        marks.back()->local_position = p;
    }
    follower->waypoints = marks;
    t.seconds(1);
    EXPECT_EQ(walker->position(), Vec3{});  // not enabled yet

    follower->set_enabled(true);
    // At 2 m/s, 4 m go along z to the first mark and 1 m along x, hence x near 1.
    t.seconds(2.5);  // 5 m: past the first corner, facing +x
    EXPECT_NEAR(walker->position().x, 1.0f, 0.05f);
    EXPECT_NEAR(walker->forward().x, 1.0f, 1e-3f);
    EXPECT_FALSE(follower->arrived());
    // 4 + 3 + 6 m is the whole path, so arrival falls right at the end of this wait.
    t.seconds(4);  // 13 m in all
    EXPECT_TRUE(follower->arrived());
    EXPECT_EQ(walker->position(), (Vec3{3, 0, 10}));
    EXPECT_NEAR(walker->forward().z, 1.0f, 1e-3f);
    t.seconds(2);
    EXPECT_EQ(walker->position(), (Vec3{3, 0, 10}));

    // Paused, it stands still.
    follower->restart();
    // The first mark moves 10 m away, so a restarted walker would have somewhere to go if time
    // ran.
    marks[0]->local_position = {3, 0, 0};
    t->set_time_scale(0);
    t.seconds(1);
    EXPECT_EQ(walker->position(), (Vec3{3, 0, 10}));
}

}  // namespace
}  // namespace fl
