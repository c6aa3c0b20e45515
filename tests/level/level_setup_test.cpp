/*
 * Loads a small gameplay scene into a test runtime and checks what the controllers have switched
 * on, placed or dressed after a frame. The fixture's constructor fills a shared catalogue; a test
 * may then change that catalogue or the stored preferences, and build() creates the scene that
 * uses both. Such changes therefore come before build(), and the checks come after the frame it
 * runs.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/mesh_renderer.hpp"
#include "engine/text.hpp"
#include "level/car_setup.hpp"
#include "level/dress_update.hpp"
#include "level/game_manager.hpp"
#include "level/level_manager.hpp"
#include "support/test_runtime.hpp"

namespace fl {
namespace {

// A small gameplay scene: three taxis with thirteen children each, ten start points and
// level roots, and a catalogue whose third taxi carries board 2 and rim 1.
struct LevelSetup : ::testing::Test {
    test::TestRuntime t;
    std::shared_ptr<CarData> catalogue = std::make_shared<CarData>();
    std::vector<GameObject*> taxis, starts, roots;
    MaterialPtr rim = make_material("rim");
    MaterialPtr dress_a = make_material("dress a"), dress_b = make_material("dress b");
    LevelManager* lm = nullptr;

    LevelSetup() {
        // An index from zero, so this chooses the third taxi, taxis[2].
        catalogue->currentVehicle = 2;
        for (int i = 0; i < 3; ++i) {
            Car c;
            c.name = "taxi " + std::to_string(i);
            // Only the last car differs from board 0 and rim 0, so finding board 2 or "rim_b" on a
            // taxi shows that its own entry was used.
            c.signId = i == 2 ? 2 : 0;
            c.rimId = i == 2 ? 1 : 0;
            c.rims = {Rim{"a", 0, 0, true, true, "rim_a"}, Rim{"b", 1, 0, true, true, "rim_b"}};
            catalogue->cars.push_back(c);
        }
    }

    // Builds the scene; `with_setup` puts a CarSetup on each taxi.
    void build(int level, bool with_setup) {
        // Stored before the load, because this preference is the only way the scene learns its
        // level.
        t->prefs().set_int("levelNumber", level);
        t.load("Level", [&](Runtime& rt) {
            auto* gm = rt.create("GameManager")->add<GameManager>();
            gm->carData = catalogue;
            gm->femaleMaterials = {dress_a};
            lm = rt.create("LevelManager")->add<LevelManager>();
            lm->levelno = rt.create("levelno")->add<Text>();
            // Some tests call build() once per table row, so the pointers into the previous scene
            // have to go or taxis[i] would still name an old taxi.
            taxis.clear();
            for (int i = 0; i < 3; ++i) {
                GameObject* taxi = rt.create("Taxi" + std::to_string(i));
                std::vector<GameObject*> boards;
                for (int c = 0; c < 13; ++c) {
                    GameObject* ch = rt.create("child" + std::to_string(c), taxi);
                    // Everything starts switched off, so a child found active later was switched
                    // on by the code under test.
                    ch->set_active(false);
                    // The first four of the thirteen children double as the roof boards, which is
                    // why active_boards() looks at children 0 to 3.
                    if (c < 4) boards.push_back(ch);
                }
                if (with_setup) {
                    auto* s = taxi->add<CarSetup>();
                    s->carNumber = i;
                    s->thisCarRim = rim;
                    s->thisCarBoards = boards;
                }
                // Switched off while the scene is still loading, so the CarSetup of a taxi that is
                // not chosen does not start.
                taxi->set_active(false);
                taxis.push_back(taxi);
                lm->players.push_back(taxi);
            }
            for (int n = 0; n < 10; ++n) {
                GameObject* s = rt.create("Start" + std::to_string(n));
                // No two start points share a place or a heading, so a match identifies the index:
                // start 6 is at (60, 0.6, -18), turned 120 degrees.
                s->local_position = {10.0f * n, 0.6f, -3.0f * n};
                s->local_rotation = Quat::euler(0, 20.0f * n, 0);
                lm->startPos.push_back(s);
                GameObject* r = rt.create("Level" + std::to_string(n));
                r->set_active(false);
                lm->levels.push_back(r);
            }
        });
        // The controllers do their work in this frame; before it the scene is only wired.
        t.frames(1);
    }
    int active_boards(GameObject* taxi) const {
        int n = 0;
        for (int i = 0; i < 4; ++i) n += taxi->child(i)->active_self();
        return n;
    }
};

TEST_F(LevelSetup, ChosenTaxiStandsAtTheLevelsStartWithItsLevelOn) {
    build(7, false);
    EXPECT_FALSE(taxis[0]->active_self());
    EXPECT_FALSE(taxis[1]->active_self());
    ASSERT_TRUE(taxis[2]->active_self());
    EXPECT_EQ(lm->player, taxis[2]);
    // Levels count from 1 and the lists from 0, so level 7 uses start point and level root 6.
    EXPECT_EQ(taxis[2]->position(), lm->startPos[6]->position());
    EXPECT_EQ(taxis[2]->rotation(), lm->startPos[6]->rotation());
    for (int n = 0; n < 10; ++n) EXPECT_EQ(lm->levels[n]->active_self(), n == 6) << n;
    EXPECT_EQ(lm->levelno->text, "7");
    EXPECT_EQ(LevelManager::levelNumber, 7);
    EXPECT_EQ(LevelManager::instance, lm);
}

TEST_F(LevelSetup, BoardStepActivatesChildIOnlyWhenSignIHoldsMinusI) {
    struct Case {
        int sign1;  // 0: key absent
        bool child1;
        int current;
    };
    for (Case c : {Case{0, false, 0}, Case{-1, true, 1}, Case{1, false, 0}}) {
        // Clearing comes first, since build() and the line below write this row's own keys. It
        // also makes the key truly absent for the row with 0.
        t->prefs().delete_all();
        if (c.sign1 != 0) t->prefs().set_int("Sign1", c.sign1);
        build(1, false);
        EXPECT_TRUE(lm->player->child(0)->active_self()) << c.sign1;
        EXPECT_EQ(lm->player->child(1)->active_self(), c.child1) << c.sign1;
        EXPECT_FALSE(lm->player->child(2)->active_self());
        EXPECT_EQ(lm->CurrentPlayer, c.current) << c.sign1;
    }
}

TEST_F(LevelSetup, CarSetupShowsOnlyTheCataloguesBoardAndRim) {
    build(3, true);
    GameObject* chosen = taxis[2];
    EXPECT_EQ(active_boards(chosen), 1);
    EXPECT_TRUE(chosen->child(2)->active_self());
    // All three taxis were given this one material, so it shows the texture last written to it:
    // rimId 1 selects the second rim, "rim_b".
    EXPECT_EQ(rim->main_texture, "rim_b");
    // The taxis left in the garage never dressed themselves.
    EXPECT_FALSE(taxis[0]->get<CarSetup>()->started());
}

TEST_F(LevelSetup, FemaleDressChangesOnLevels2And5Only) {
    struct Case {
        int level;
        GenderType gender;
        bool changed;
    };
    for (Case c : {Case{5, GenderType::female, true}, Case{2, GenderType::female, true},
                   Case{4, GenderType::female, false}, Case{2, GenderType::male, false}}) {
        build(c.level, false);
        // The figure joins after build(), when the GameManager with its dress list is already
        // there, and gets a frame of its own below. It wears dress_b while the list holds only
        // dress_a, so a change shows as a different material pointer.
        GameObject* fig = t->create("figure");
        auto* r = fig->add<MeshRenderer>(make_shape(MeshShape::Capsule), dress_b);
        fig->add<DressUpdate>()->gender = c.gender;
        t.frames(1);
        EXPECT_EQ(r->materials[0] == dress_a, c.changed) << c.level;
        EXPECT_EQ(fig->get<DressUpdate>()->rend, r);
    }
}

TEST_F(LevelSetup, MissingPiecesAreSkippedWithAnErrorLine) {
    catalogue->currentVehicle = 9;  // no such taxi object
    catalogue->cars[0].signId = 7;  // no such board
    catalogue->cars[0].rimId = 4;   // no such rim
    build(2, true);
    EXPECT_EQ(lm->player, nullptr);
    // Level 2's root still comes on, so a missing taxi does not stop the level from being shown.
    EXPECT_TRUE(lm->levels[1]->active_self());
    EXPECT_TRUE(t.logged("no taxi object for catalogue vehicle 9"));
    // A taxi switched on anyway dresses what it can.
    taxis[0]->set_active(true);
    // The taxi was inactive until now, so its CarSetup first runs in this frame.
    t.frames(1);
    EXPECT_EQ(active_boards(taxis[0]), 0);
    EXPECT_TRUE(t.logged("has no roof board 7"));
    EXPECT_TRUE(t.logged("has no rim 4"));
}

}  // namespace
}  // namespace fl
