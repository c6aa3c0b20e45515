#include <gtest/gtest.h>

#include "support/test_runtime.hpp"

namespace fl {
namespace {

struct Timed : Behaviour {
    std::vector<std::pair<std::string, std::uint64_t>> marks;  // label, frame
    void mark(const std::string& s) { marks.emplace_back(s, runtime().time().frame_count); }
    Routine game_wait(double s) {
        mark("begin");
        co_await wait_seconds(s);
        mark("game");
    }
    Routine real_wait(double s) {
        co_await wait_real_seconds(s);
        mark("real");
    }
    Routine frames() {
        co_await next_frame();
        mark("f1");
        co_await next_frame();
        mark("f2");
    }
    Routine inner() {
        co_await wait_seconds(1);
        mark("inner");
    }
    Routine outer() {
        co_await inner();
        mark("outer");
    }
    bool has(const std::string& s) const {
        for (auto& m : marks)
            if (m.first == s) return true;
        return false;
    }
    std::uint64_t frame_of(const std::string& s) const {
        for (auto& m : marks)
            if (m.first == s) return m.second;
        return 0;
    }
};

struct RoutineTest : ::testing::Test {
    test::TestRuntime t;
    Timed* b = nullptr;
    void SetUp() override {
        b = t->create("o")->add<Timed>();
        t.frames(1);
    }
};

TEST_F(RoutineTest, GameTimeWaitResumesOnFirstFrameThatReachesIt) {
    auto start = t->time().frame_count;
    b->start_routine(b->game_wait(3));
    EXPECT_TRUE(b->has("begin"));  // runs at once up to its first wait
    t.frames(179);
    EXPECT_FALSE(b->has("game"));
    t.frames(1);  // 180 frames of 1/60 s make 3 s
    EXPECT_EQ(b->frame_of("game"), start + 180);
}

TEST_F(RoutineTest, PauseFreezesGameWaitsButNotRealWaits) {
    b->start_routine(b->game_wait(1));
    b->start_routine(b->real_wait(1));
    t->set_time_scale(0);
    t.frames(120);
    EXPECT_FALSE(b->has("game"));
    EXPECT_TRUE(b->has("real"));
    t->set_time_scale(1);
    t.frames(60);
    EXPECT_TRUE(b->has("game"));
}

TEST_F(RoutineTest, NextFrameAndNestedRoutines) {
    auto f = t->time().frame_count;
    b->start_routine(b->frames());
    b->start_routine(b->outer());
    t.frames(2);
    EXPECT_EQ(b->frame_of("f1"), f + 1);
    EXPECT_EQ(b->frame_of("f2"), f + 2);
    t.frames(60);
    EXPECT_TRUE(b->has("inner"));
    t.frames(1);
    EXPECT_TRUE(b->has("outer"));
    EXPECT_LE(b->frame_of("outer") - b->frame_of("inner"), 1u);
}

TEST_F(RoutineTest, RoutinesEndWithDeactivationDestructionAndSceneLoad) {
    b->start_routine(b->game_wait(1));
    b->object().set_active(false);
    b->object().set_active(true);
    t.frames(120);
    EXPECT_FALSE(b->has("game"));

    b->start_routine(b->game_wait(1));
    t->destroy(b->game_object());
    t.frames(120);  // would crash under ASan if the routine outlived its owner
    EXPECT_EQ(t->scheduler().running_count(), 0u);

    auto* c = t->create("c")->add<Timed>();
    t.frames(1);
    c->start_routine(c->game_wait(1));
    t.load("next", [](Runtime& r) { r.create("fresh"); });
    t.frames(120);
    EXPECT_EQ(t->scheduler().running_count(), 0u);
    EXPECT_NE(t->find("fresh"), nullptr);
}

TEST_F(RoutineTest, StartingOnInactiveObjectIsRefused) {
    b->object().set_active(false);
    EXPECT_EQ(b->start_routine(b->game_wait(1)), 0u);
    EXPECT_TRUE(t.logged("inactive"));
}

TEST_F(RoutineTest, DelayedCallsOnceRepeatingAndCancel) {
    int once = 0, rep = 0;
    b->invoke("once", 1.0, [&] { ++once; });
    b->invoke_repeating("rep", 0.5, 0.25, [&] { ++rep; });
    t.frames(60);  // t = 1 s: rep at 0.5, 0.75, 1.0
    EXPECT_EQ(once, 1);
    EXPECT_EQ(rep, 3);
    EXPECT_TRUE(b->is_invoking("rep"));
    EXPECT_FALSE(b->is_invoking("once"));
    b->cancel_invoke();
    t.frames(60);
    EXPECT_EQ(rep, 3);
    EXPECT_FALSE(b->is_invoking());
    // Paused time holds delayed calls too.
    b->invoke("later", 0.5, [&] { ++once; });
    t->set_time_scale(0);
    t.frames(60);
    EXPECT_EQ(once, 1);
}

}  // namespace
}  // namespace fl
