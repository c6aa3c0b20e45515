/*
 * Checks when coroutine routines and delayed calls on a behaviour resume, and when they must end.
 * Tests run a fixed number of frames of 1/60 s and compare recorded frame numbers or counters, so
 * wall-clock speed plays no part. They cover game and real time waits, nesting, pausing, refused
 * starts and zero-length waits. The rest deals with ownership: a routine ends with its owner, with
 * the scene, or with the parent routine that awaits it.
 */
#include <gtest/gtest.h>

#include "support/test_runtime.hpp"

namespace fl {
namespace {

// Its routines leave a label and the frame number after a wait, which lets a test ask both whether
// and when it resumed.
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
    // Gives the frame of the first mark with that label, or 0 if there is none, so a routine that
    // did not resume fails a comparison instead of crashing.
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
    // Two seconds of frames at scale 0: enough for the real wait of 1 s, while game time does not
    // move at all.
    t.frames(120);
    EXPECT_FALSE(b->has("game"));
    EXPECT_TRUE(b->has("real"));
    t->set_time_scale(1);
    // Exactly the full second is still needed, because none of the paused frames counted towards
    // it.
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
    // One spare frame, since the parent may resume a frame after its child ends; the last check
    // allows a gap of at most 1.
    t.frames(1);
    EXPECT_TRUE(b->has("outer"));
    EXPECT_LE(b->frame_of("outer") - b->frame_of("inner"), 1u);
}

TEST_F(RoutineTest, RoutinesEndWithDeactivationDestructionAndSceneLoad) {
    b->start_routine(b->game_wait(1));
    b->object().set_active(false);
    // Switched off and on again with no frame between. The routine must already have ended at the
    // first call; were it only suspended, it would finish within the 120 frames.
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
    // Loading another scene frees c while its routine is still waiting, and the scheduler must
    // drop it.
    t.load("next", [](Runtime& r) { r.create("fresh"); });
    t.frames(120);
    EXPECT_EQ(t->scheduler().running_count(), 0u);
    EXPECT_NE(t->find("fresh"), nullptr);
}

struct Asks : Behaviour {
    // Starts at 99 because 0 is the id of a refused start; a test can then tell a refusal from ask
    // never having run.
    static inline RoutineId last = 99;  // outlives an asker that is freed
    Routine idle() { co_await next_frame(); }
    void ask() { last = start_routine(idle()); }
    // Tries to start a routine at the last possible moment, while the object is going away.
    void on_destroy() override { ask(); }
};

TEST(RoutineRefused, StartingWhereNothingCanRunItIsRefusedWithAWarning) {
    static Asks loose;  // on no object: no runtime to log through, so the warning goes to stderr
    struct Case {
        const char* name;
        std::function<void(test::TestRuntime&)> ask;
        bool via_log;
    };
    const Case cases[] = {
        {"inactive object",
         [](test::TestRuntime& t) {
             auto* b = t->create("o")->add<Asks>();
             b->object().set_active(false);
             b->ask();
         },
         true},
        {"object being destroyed",
         [](test::TestRuntime& t) {
             t->destroy(t->create("o")->add<Asks>()->game_object());
             t.frames(1);  // asks from its destroy step
         },
         true},
        {"no object",
         [](test::TestRuntime&) {
             loose.ask();
             // Delayed calls need a scheduler as well, so without an object this one is refused
             // and leaves nothing pending. Stopping all routines must also cope with having no
             // runtime.
             loose.invoke("later", 1, [] {});
             EXPECT_FALSE(loose.is_invoking());
             loose.stop_all_routines();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestRuntime t;
        Asks::last = 99;
        // Captures around the ask alone, because the behaviour without an object has no log to
        // write to.
        testing::internal::CaptureStderr();
        c.ask(t);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(Asks::last, 0u);
        if (c.via_log) {
            EXPECT_TRUE(t.logged("routine not started: object 'o' is inactive"));
        } else {
            EXPECT_NE(err.find("routine not started"), std::string::npos) << err;
        }
        EXPECT_EQ(t->scheduler().running_count(), 0u);
    }
}

// Waits of no time still wait for the next frame's routine pass, wherever they start.
TEST(RoutineZeroWait, ResumesInTheNextFramesPass) {
    struct Starter : Behaviour {
        std::function<WaitAwaiter()> wait;
        bool go = false;
        std::uint64_t started = 0, resumed = 0;
        Routine run() {
            started = runtime().time().frame_count;
            co_await wait();
            resumed = runtime().time().frame_count;
        }
        // Clears go after starting, so the routine starts once and not again on the following
        // frames.
        void update() override {
            if (go) start_routine(run());
            go = false;
        }
    };
    struct Case {
        const char* name;
        std::function<WaitAwaiter()> wait;
        float time_scale;
    };
    const Case cases[] = {
        {"wait_seconds(0)", [] { return wait_seconds(0); }, 1},
        {"wait_seconds(0) paused", [] { return wait_seconds(0); }, 0},
        {"wait_real_seconds(0)", [] { return wait_real_seconds(0); }, 1},
        {"next_frame", [] { return next_frame(); }, 1},
    };
    for (const Case& c : cases) {
        // Starting inside update comes while a frame is under way, starting between frames does
        // not. Both must resume one frame after the number they recorded.
        for (bool from_update : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (from_update ? " from update" : " between frames"));
            test::TestRuntime t;
            auto* s = t->create("o")->add<Starter>();
            s->wait = c.wait;
            t.frames(1);
            t->set_time_scale(c.time_scale);
            if (from_update) {
                s->go = true;
            } else {
                s->start_routine(s->run());
            }
            t.frames(3);
            // Zero means the routine did not resume at all, in which case the comparison below
            // would say nothing useful.
            ASSERT_NE(s->resumed, 0u);
            EXPECT_EQ(s->resumed, s->started + 1);
        }
    }
}

// Stopping a routine stops what it awaits, however deep.
TEST(RoutineStop, StoppingAParentStopsTheChildItAwaits) {
    struct Nest : Behaviour {
        int reached = 0;  // deepest routine's end
        int after = 0;    // any parent's code after its child
        // Each level awaits the one below it. Depth 2 gives level(2), level(1) and level(0), and
        // only the last waits on time, so depth + 1 routines are alive at once.
        Routine level(int depth) {
            if (depth == 0) {
                co_await wait_seconds(1);
                ++reached;
                co_return;
            }
            co_await level(depth - 1);
            ++after;
        }
    };
    for (int depth : {1, 2}) {
        SCOPED_TRACE(depth);
        test::TestRuntime t;
        auto* n = t->create("o")->add<Nest>();
        t.frames(1);
        RoutineId id = n->start_routine(n->level(depth));
        ASSERT_NE(id, 0u);
        // Ten frames are well short of the 1 s wait, so the whole chain is still alive when its
        // parent is stopped.
        t.frames(10);
        EXPECT_EQ(t->scheduler().running_count(), std::size_t(depth + 1));
        n->stop_routine(id);
        // Two seconds, so a child that had survived would have passed its wait and raised reached.
        t.frames(120);
        EXPECT_EQ(n->reached, 0);
        EXPECT_EQ(n->after, 0);
        EXPECT_EQ(t->scheduler().running_count(), 0u);
    }
}

// A staged scene thrown away by a plain load frees its objects; what their behaviours
// started during the build must not run afterwards.
TEST(RoutineOwner, RoutinesAndDelayedCallsOfAFreedOwnerNeverRun) {
    static int ran = 0;
    struct Staged : Behaviour {
        Routine later() {
            co_await wait_seconds(0.5);
            ++ran;
        }
    };
    // The counter is static, so it would keep its value if the test were repeated in one process.
    ran = 0;
    test::TestRuntime t;
    t.load("menu", [](Runtime& r) { r.create("menu_root"); });
    t->scenes().register_scene("held", [](SceneBuild& b) {
        // Captures the runtime itself and not b, so the step does not depend on the callback's
        // parameter still being there.
        b.step([&r = b.runtime] {
            auto* s = r.create("staged")->add<Staged>();
            s->start_routine(s->later());
            s->invoke("later", 0.5, [] { ++ran; });
        });
    });
    auto load = t->scenes().load_async("held");
    // Holds the scene back from taking over, so its objects are staged but not live when the next
    // load throws them away.
    load->allow_scene_activation = false;
    t.frames(3);
    t.load("other", [](Runtime& r) { r.create("other_root"); });
    // Far longer than the 0.5 s that both the routine and the delayed call wait for; either one
    // running would touch a freed owner.
    t.frames(120);
    EXPECT_EQ(ran, 0);
    EXPECT_NE(t->find("other_root"), nullptr);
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
    // Without a name it cancels everything. Left alone, rep would fire four more times in the next
    // 60 frames, at 1.25, 1.5, 1.75 and 2 s.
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
