#include "engine/physics_world.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/box_collider.hpp"
#include "engine/capsule_collider.hpp"
#include "engine/rigid_body.hpp"
#include "engine/sphere_collider.hpp"
#include "support/test_runtime.hpp"

namespace fl {
namespace {

// Writes down every trigger entry its object hears of.
struct EntryLog : Behaviour {
    std::vector<std::string>* log = nullptr;
    bool switch_other_off = false;
    void on_trigger_enter(Collider& other) override {
        log->push_back(object().name + "<" + other.object().name);
        if (switch_other_off) other.object().set_active(false);
    }
};

struct PhysicsScene : ::testing::Test {
    test::TestRuntime t;
    std::vector<std::string> log;

    GameObject* box(const std::string& name, Vec3 at, Vec3 size, bool trigger = false) {
        GameObject* o = t->create(name);
        o->local_position = at;
        auto* c = o->add<BoxCollider>();
        c->size = size;
        c->is_trigger = trigger;
        o->add<EntryLog>()->log = &log;
        return o;
    }
    GameObject* ball(const std::string& name, Vec3 at, Vec3 velocity) {
        GameObject* o = t->create(name);
        o->local_position = at;
        o->add<SphereCollider>()->radius = 0.5f;
        auto* rb = o->add<RigidBody>();
        rb->use_gravity = false;
        rb->set_velocity(velocity);
        o->add<EntryLog>()->log = &log;
        return o;
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) t->frame(0.02);
    }
};

TEST_F(PhysicsScene, TriggerEntryReachesBothObjectsOncePerEntry) {
    box("zone", {0, 0, 0}, {4, 4, 4}, true);
    GameObject* b = ball("ball", {0, 0, -5}, {0, 0, 5});
    steps(100);  // 2 s: in through the zone and out the far side
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, (std::vector<std::string>{"ball<zone", "zone<ball"}));
    EXPECT_GT(b->position().z, 3.0f);
    // Back through it the other way: a second entry.
    b->get<RigidBody>()->set_velocity({0, 0, -5});
    steps(100);
    EXPECT_EQ(log.size(), 4u);
}

TEST_F(PhysicsScene, TriggerSwitchedOffOnEntryFiresOnceAndAgainWhenBack) {
    GameObject* zone = box("DROP", {0, 0, 0}, {4, 4, 4}, true);
    GameObject* taxi = ball("taxi", {0, 0, -3}, {0, 0, 0.5f});
    taxi->get<EntryLog>()->switch_other_off = true;
    steps(100);
    // The taxi heard it and switched the zone off: the zone itself hears nothing more.
    EXPECT_EQ(log, (std::vector<std::string>{"taxi<DROP"}));
    EXPECT_FALSE(zone->active_self());
    // Still inside when the zone comes back: that is a new entry.
    taxi->get<EntryLog>()->switch_other_off = false;
    taxi->get<RigidBody>()->set_velocity({0, 0, 0});
    zone->set_active(true);
    steps(5);
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(PhysicsScene, TriggerRidingOnABodyMeetsStaticTriggers) {
    // The taxi's pick-up volume is a trigger on the car; coins and drop-off zones are
    // static triggers: they meet, while two static triggers never do.
    box("coin", {0, 0, 0}, {1, 1, 1}, true);
    box("lamp", {0, 0, 0.5f}, {1, 1, 1}, true);
    GameObject* car = ball("car", {0, 0, -6}, {0, 0, 4});
    car->get<SphereCollider>()->radius = 0.1f;
    GameObject* volume = t->create("volume", car);
    auto* sensor = volume->add<BoxCollider>();
    sensor->size = {3, 3, 3};
    sensor->is_trigger = true;
    volume->add<EntryLog>()->log = &log;
    steps(60);  // the volume reaches the coin, the car's own sphere not yet
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, (std::vector<std::string>{"car<coin", "car<lamp", "coin<volume", "lamp<volume",
                                             "volume<coin", "volume<lamp"}));
}

TEST_F(PhysicsScene, KinematicBodyStopsAtOnce) {
    GameObject* car = ball("car", {0, 0, 0}, {0, 0, 20});
    steps(10);
    auto* rb = car->get<RigidBody>();
    ASSERT_GT(car->position().z, 3.0f);
    rb->set_kinematic(true);
    const Vec3 held = car->position();
    steps(50);
    EXPECT_EQ(car->position(), held);
    EXPECT_EQ(rb->velocity(), Vec3{});
    // A kinematic body no longer takes pushes either.
    rb->set_velocity({5, 0, 0});
    rb->add_force({0, 1e5f, 0});
    steps(10);
    EXPECT_EQ(car->position(), held);
}

TEST_F(PhysicsScene, RayCastsHonourLayersLengthsAndTriggers) {
    box("near", {0, 0, 5}, {2, 2, 1})->layer = 0;
    box("mid", {0, 0, 10}, {2, 2, 1})->layer = 8;
    box("far", {0, 0, 15}, {2, 2, 1})->layer = int(kIgnoreRaycastLayer);
    box("zone", {0, 0, 2}, {2, 2, 1}, true);
    PhysicsWorld& w = t->physics();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float max;
        std::uint32_t mask;
        bool triggers;
        const char* expect;  // nullptr: a miss
        float distance;
    } cases[] = {
        {inf, kDefaultRaycastLayers, false, "near", 4.5f},
        {inf, kDefaultRaycastLayers, true, "zone", 1.5f},
        {inf, 1u << 8, false, "mid", 9.5f},
        {inf, 1u << kIgnoreRaycastLayer, false, "far", 14.5f},
        {4.0f, kDefaultRaycastLayers, false, nullptr, 0},
        {9.0f, 1u << 8, false, nullptr, 0},
        {9.6f, 1u << 8, false, "mid", 9.5f},
        {inf, 1u << 3, false, nullptr, 0},
    };
    for (const auto& c : cases) {
        auto hit = w.raycast({0, 0, 0}, {0, 0, 1}, c.max, c.mask, c.triggers);
        if (!c.expect) {
            EXPECT_FALSE(hit) << c.max << " " << c.mask;
            continue;
        }
        ASSERT_TRUE(hit) << c.expect;
        EXPECT_EQ(hit->object->name, c.expect);
        EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
        EXPECT_NEAR(hit->point.z, c.distance, 1e-3f);
        EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f);
    }
    // Nothing behind the origin, and a bad direction is no ray at all.
    EXPECT_FALSE(w.raycast({0, 0, 0}, {0, 0, -1}));
    EXPECT_FALSE(w.raycast({0, 0, 0}, {0, 0, 0}));
}

TEST_F(PhysicsScene, BodyPartsOnChildrenHitOnTheirOwnLayer) {
    GameObject* car = t->create("car");
    car->add<BoxCollider>()->size = {2, 1, 4};
    GameObject* roof = t->create("roof", car);
    roof->local_position = {0, 2, 0};
    roof->layer = 9;
    roof->add<CapsuleCollider>();
    auto* rb = car->add<RigidBody>();
    rb->use_gravity = false;
    PhysicsWorld& w = t->physics();
    auto hit = w.raycast({0, 10, 0}, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, roof);
    hit = w.raycast({0, 10, 0}, {0, -1, 0}, 100, ~(1u << 9));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, car);
    EXPECT_NEAR(hit->distance, 9.5f, 1e-3f);
    // The car's own body is skipped when looking out from it.
    EXPECT_FALSE(w.raycast({0, 0, 0}, {0, 0, 1}, 100, kAllLayers, false, car));
}

TEST_F(PhysicsScene, SwitchedOffOrDestroyedObjectsLeaveTheWorld) {
    GameObject* wall = box("wall", {0, 0, 5}, {4, 4, 1});
    GameObject* floor = box("floor", {0, -1, 0}, {10, 1, 10});
    PhysicsWorld& w = t->physics();
    ASSERT_TRUE(w.raycast({0, 0, 0}, {0, 0, 1}));
    wall->set_active(false);
    EXPECT_FALSE(w.raycast({0, 0, 0}, {0, 0, 1}));
    wall->set_active(true);
    EXPECT_TRUE(w.raycast({0, 0, 0}, {0, 0, 1}));
    t->destroy(wall);
    steps(1);
    EXPECT_FALSE(w.raycast({0, 0, 0}, {0, 0, 1}));

    // A body resting on the floor falls once the floor is gone.
    GameObject* crate = t->create("crate");
    crate->local_position = {0, 0.5f, 0};
    crate->add<BoxCollider>();
    crate->add<RigidBody>();
    steps(50);
    EXPECT_NEAR(crate->position().y, 0.0f, 0.05f);
    floor->set_active(false);
    steps(50);
    EXPECT_LT(crate->position().y, -2.0f);
}

// Scenery is synced with the physics only when it moves: moving an object, or any object
// above it, must still take its colliders along, and a collider whose object was moved and
// then went away must not be looked for.
TEST_F(PhysicsScene, CollidersFollowTheirObjectsAndParentsWhenMoved) {
    GameObject* street = t->create("street");
    GameObject* wall = box("wall", {0, 0, 5}, {4, 4, 1});
    wall->set_parent(street);
    GameObject* zone = box("zone", {0, 0, 20}, {2, 2, 2}, true);
    zone->set_parent(street);
    GameObject* b = ball("ball", {10, 0, 10}, {0, 0, 0});
    PhysicsWorld& w = t->physics();
    steps(2);
    ASSERT_TRUE(w.raycast({0, 0, 0}, {0, 0, 1}));

    street->local_position = {0, 0, 10};  // the parent moves: the wall is now at z 15
    steps(1);
    auto hit = w.raycast({0, 0, 0}, {0, 0, 1});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, wall);
    EXPECT_NEAR(hit->distance, 14.5f, 1e-3f);

    street->local_rotation = Quat::euler(0, 90, 0);  // turned: the wall stands at (5, 0, 10)
    steps(1);
    hit = w.raycast({0, 0, 10}, {1, 0, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, wall);
    EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
    EXPECT_FALSE(w.raycast({0, 0, 0}, {0, 0, 1}));

    // The trigger, carried onto the resting ball by its parent, reports the entry.
    street->local_rotation = Quat{};
    street->local_position = {10, 0, -10};
    steps(2);
    EXPECT_NE(std::find(log.begin(), log.end(), "zone<ball"), log.end());

    // Moved, then destroyed or switched off before the next step.
    wall->set_position({0, 0, 3});
    t->destroy(wall);
    zone->local_position = {0, 0, 1};
    zone->set_active(false);
    steps(2);
    EXPECT_FALSE(w.raycast({0, 0, 0}, {0, 0, 1}, 100, kAllLayers, true));
    zone->set_active(true);
    steps(1);
    hit = w.raycast({-10, 0, -9}, {1, 0, 0}, 100, kAllLayers, true);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, zone);
    (void)b;
}

TEST_F(PhysicsScene, NothingMovesWhilePaused) {
    GameObject* b = ball("ball", {0, 0, 0}, {0, 0, 5});
    steps(10);
    const Vec3 at = b->position();
    t->set_time_scale(0);
    steps(50);
    EXPECT_EQ(b->position(), at);
    t->set_time_scale(1);
    steps(10);
    EXPECT_GT(b->position().z, at.z + 0.5f);
}

}  // namespace
}  // namespace fl
