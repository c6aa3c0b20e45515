/*
 * Checks the sounds and camera reactions that accompany driving, using the real gameplay scene.
 * Tests that need the taxi on the road first accept the fare through the fixture, then cause the
 * event directly: a trigger callback, a key, a body velocity or a wall put in the camera's way.
 * Results are read from running counters on the audio sources and level components, and from the
 * camera's own state, so frames must run between cause and check wherever the scene does the work.
 */
#include "engine/audio_source.hpp"
#include "engine/box_collider.hpp"
#include "engine/input.hpp"
#include "engine/rigid_body.hpp"
#include "level/player.hpp"
#include "level/taxi_camera.hpp"
#include "level/taxi_horn.hpp"
#include "level/taxi_impacts.hpp"
#include "scenes/gameplay_fixture.hpp"

namespace fl {
namespace {

using test::GameplayScene;

// The count runs from the start of the scene, so tests expect exact totals. The object must carry
// an AudioSource.
unsigned plays(GameObject* o) {
    return o->get<AudioSource>()->play_count();
}

TEST_F(GameplayScene, DoorsSoundAsThePassengerGetsInAndOut) {
    start(5);
    GameObject* taxi = lm().player;
    // Children are reached by their fixed index on the taxi: 12 is RearDoorOpen and 7 is DropDoor.
    GameObject* in_door = taxi->child(12);
    GameObject* out_door = taxi->child(7);
    take_the_fare();
    t.seconds(4);
    EXPECT_EQ(plays(in_door), 1u) << "shut behind the passenger";
    EXPECT_EQ(plays(out_door), 0u);
    GameObject* zone = t->find_with_tag("DROP");
    // Calls the handler with the drop zone's collider, as if the taxi had driven in, which spares
    // the test the whole drive.
    taxi->get<Player>()->on_trigger_enter(*zone->get<BoxCollider>());
    t.frames(2);
    EXPECT_EQ(plays(out_door), 1u) << "opened at the drop-off";
}

TEST_F(GameplayScene, HornOnlyWhileDriving) {
    start(8);
    auto* horn = t->find("DrivingHud")->get<TaxiHorn>();
    // Down and up each get a frame of their own, so the scene sees a complete press.
    t->input().set_key(Key::H, true);
    t.frames(1);
    t->input().set_key(Key::H, false);
    t.frames(1);
    EXPECT_EQ(horn->honks(), 0) << "not over the pick-up";
    take_the_fare();
    t.frames(2);
    t->input().set_key(Key::H, true);
    t.frames(1);
    t->input().set_key(Key::H, false);
    t.frames(1);
    EXPECT_TRUE(press(t->find("DrivingHud"), "honk"));
    // One honk from the key and one from the HUD button; the press made before the pick-up must
    // not have been counted.
    EXPECT_EQ(horn->honks(), 2);
    EXPECT_EQ(plays(t->find("HornSound")), 2u);
}

TEST_F(GameplayScene, AHardHitCrashesAndShakesTheCameraASoftOneDoesNot) {
    start(6);
    take_the_fare();
    t.frames(5);
    auto* impacts = t->find("DrivingHud")->get<TaxiImpacts>();
    auto* body = lm().player->get<RigidBody>();
    ASSERT_NE(body, nullptr);
    const Vec3 fwd = lm().player->forward();
    // Speeds before and after one step: a stop from 2 is too slow to count, 14 to 13.2 loses only
    // 0.8, and 14 to 0 is the crash.
    struct Case {
        float before, after;
        int crashes;
    } cases[] = {{2.0f, 0.0f, 0}, {14.0f, 13.2f, 0}, {14.0f, 0.0f, 1}};
    for (const Case& c : cases) {
        const int was = impacts->crashes();
        body->set_velocity(fwd * c.before);
        // The component is stepped by hand on both sides of the speed change, with no frame
        // between, so the simulation cannot alter the two speeds under test.
        impacts->fixed_update();
        body->set_velocity(fwd * c.after);
        impacts->fixed_update();
        EXPECT_EQ(impacts->crashes() - was, c.crashes) << c.before << " -> " << c.after;
        body->set_velocity({});
        // Lets the shake of one case die away before the next one starts.
        t.seconds(1);
    }
    EXPECT_GE(plays(t->find("CrashSound")), 1u);
    // The shake from the loop has run out during its last wait, so a fresh crash is needed to see
    // it start and end.
    body->set_velocity(fwd * 14.0f);
    impacts->fixed_update();
    body->set_velocity({});
    impacts->fixed_update();
    EXPECT_TRUE(gm().drvcam->get<TaxiCamera>()->shaking());
    t.seconds(1);
    EXPECT_FALSE(gm().drvcam->get<TaxiCamera>()->shaking());
}

}  // namespace
}  // namespace fl

namespace fl {
namespace {

using test::GameplayScene;

TEST_F(GameplayScene, TheDrivingCameraPullsInPastAWallAndEasesBackOut) {
    start(4);
    take_the_fare();
    t.seconds(2);
    GameObject* cam = gm().drvcam;
    auto* follow = cam->get<TaxiCamera>();
    GameObject* taxi = lm().player;
    // Distances are measured from a point look_height above the taxi, not from its origin.
    const Vec3 focus = taxi->position() + Vec3{0, follow->look_height, 0};
    const float free = (cam->position() - focus).length();
    ASSERT_FALSE(follow->pulled_in());
    // A wall across the line from the taxi to the lens, half-way.
    GameObject* wall = t->create("Wall");
    wall->set_position(focus + (cam->position() - focus) * 0.5f);
    // Turned to face along the line of sight, so the camera's line meets the broad 8 by 8 side and
    // not the 0.3 thick edge.
    wall->set_rotation(Quat::look_rotation((cam->position() - focus).normalized()));
    wall->add<BoxCollider>()->size = {8, 8, 0.3f};
    t.frames(1);
    EXPECT_TRUE(follow->pulled_in());
    // The wall's centre is at half the free distance, so a lens in front of it must be nearer than
    // half.
    EXPECT_LT((cam->position() - focus).length(), free * 0.5f) << "in front of the wall";
    t->destroy(wall);
    t.frames(1);
    const float just_after = (cam->position() - focus).length();
    // The lens starts below half the free distance; staying under three quarters after one frame
    // rules out a snap back to full distance.
    EXPECT_LT(just_after, free * 0.75f) << "eases out, no jump";
    t.seconds(3);
    EXPECT_FALSE(follow->pulled_in());
}

}  // namespace
}  // namespace fl
