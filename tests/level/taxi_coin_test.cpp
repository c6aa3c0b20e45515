/*
 * Hands trigger contacts straight to a TaxiCoin and checks the score, the sound, the delayed
 * switch-off of the effect, and two spinners that turn by frame. The fixture wires the effect and
 * sound as children of the taxi and runs one frame, so each test starts with a collector that is
 * ready. Tests then alternate touch() with running time forward.
 */
#include <gtest/gtest.h>

#include "engine/audio_source.hpp"
#include "engine/sphere_collider.hpp"
#include "level/rotate.hpp"
#include "level/rotate_ring.hpp"
#include "level/taxi_coin.hpp"
#include "support/test_runtime.hpp"

namespace fl {
namespace {

struct Coins : ::testing::Test {
    test::TestRuntime t;
    GameObject* taxi = nullptr;
    GameObject* effect = nullptr;
    TaxiCoin* collector = nullptr;
    AudioSource* sound = nullptr;

    Coins() {
        taxi = t->create("taxi");
        collector = taxi->add<TaxiCoin>();
        effect = t->create("Particles", taxi);
        effect->set_active(false);
        sound = t->create("CoinSound", taxi)->add<AudioSource>();
        collector->Particles = effect;
        collector->collectsound = sound;
        t.frames(1);
    }
    // Calls the handler directly on a new object each time, so no test depends on colliders really
    // overlapping.
    void touch(const std::string& tag) {
        GameObject* c = t->create("thing");
        c->tag = tag;
        auto* col = c->add<SphereCollider>();
        col->is_trigger = true;
        collector->on_trigger_enter(*col);
    }
};

TEST_F(Coins, EachCoinScoresTwentyAndIsGone) {
    // The counter is static and keeps its value between tests, so only the difference is checked:
    // five coins at 20 make 100.
    const int count = TaxiCoin::count;
    for (int i = 0; i < 5; ++i) touch("Coin");
    t.frames(1);
    EXPECT_EQ(t->prefs().get_int("score"), 100);
    EXPECT_EQ(TaxiCoin::count - count, 100);
    EXPECT_EQ(sound->play_count(), 5u);
    EXPECT_EQ(t->find_with_tag("Coin"), nullptr);
    EXPECT_TRUE(t.logged("CoinSound"));
}

TEST_F(Coins, OtherTriggersAreNotCoins) {
    touch("DROP");
    touch("Untagged");
    t.frames(1);
    EXPECT_EQ(t->prefs().get_int("score"), 0);
    EXPECT_FALSE(effect->active_self());
    EXPECT_NE(t->find_with_tag("DROP"), nullptr);
}

// The first switch-off ends the effect, whatever came after it.
TEST_F(Coins, EffectGoesOffOneSecondAfterTheFirstOfTwoCoins) {
    touch("Coin");
    t.seconds(0.5);
    touch("Coin");
    EXPECT_TRUE(effect->active_self());
    // Now 0.95 s after the first coin; the next step reaches 1.05 s. The second coin's own second
    // would end at 1.5 s.
    t.seconds(0.45);
    EXPECT_TRUE(effect->active_self());
    t.seconds(0.1);
    EXPECT_FALSE(effect->active_self());
    t.seconds(1);
    EXPECT_FALSE(effect->active_self());
}

TEST_F(Coins, DisablingTheCollectorCancelsTheSwitchOff) {
    touch("Coin");
    collector->set_enabled(false);
    // Well past the one-second delay, so an effect that is still on means the switch-off was
    // dropped, not merely late.
    t.seconds(2);
    EXPECT_TRUE(effect->active_self());
}

TEST_F(Coins, PauseHoldsTheSwitchOffButNotTheSpinners) {
    GameObject* coin = t->create("spinner");
    coin->add<rotate>();
    GameObject* ring = t->create("ring");
    ring->add<Rotate_Ring>();
    t.frames(1);
    touch("Coin");
    t->set_time_scale(0);
    t.frames(120);
    EXPECT_TRUE(effect->active_self());
    // Ten degrees per frame about x, five about z, frame-rate bound and paused or not.
    const Quat expected_coin = Quat::euler(10 * 121.0f, 0, 0);
    // One frame before the pause and 120 during it make 121 steps, or 1210 degrees. Turned axes
    // are compared because a quaternion and its negative are the same rotation; up is used since a
    // turn about x moves it.
    const Vec3 f = coin->local_rotation * Vec3::up(), e = expected_coin * Vec3::up();
    EXPECT_NEAR(f.y, e.y, 1e-3f);
    EXPECT_NEAR(f.z, e.z, 1e-3f);
    const Vec3 r = ring->local_rotation * Vec3::right();
    const Vec3 re = Quat::euler(0, 0, 5 * 121.0f) * Vec3::right();
    EXPECT_NEAR(r.x, re.x, 1e-3f);
    EXPECT_NEAR(r.y, re.y, 1e-3f);
    t->set_time_scale(1);
    // No scaled time passed during the pause, so the full second is still to run.
    t.seconds(1.05);
    EXPECT_FALSE(effect->active_self());
}

}  // namespace
}  // namespace fl
