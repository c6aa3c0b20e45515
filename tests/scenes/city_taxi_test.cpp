// The gameplay taxi as the level scripts see it: the children they reach by index in their
// order, the garage's materials on the parts that show them, and the look-only behaviours
// only where something is drawn.
#include <gtest/gtest.h>

#include <string>

#include "engine/mesh_renderer.hpp"
#include "level/brake_lights.hpp"
#include "level/car_setup.hpp"
#include "level/taxi_wheels.hpp"
#include "scenes/city_taxi.hpp"
#include "support/test_runtime.hpp"

namespace fl {
namespace {

const MaterialPtr& shared(GameObject* o) {
    return o->get<MeshRenderer>()->materials.at(0);
}

TEST(CityTaxi, FixedChildrenKeepTheirOrderAndTheGarageMaterialsLandOnTheirParts) {
    test::TestRuntime t;
    const std::vector<MaterialPtr> dress{make_material("f0"), make_material("f1")};
    for (int car = 0; car < 4; ++car) {
        GameObject* taxi = CityTaxi::build(*t, car, dress, dress);
        static const char* kFixed[] = {
            "RoofBoard0",   "RoofBoard1", "RoofBoard2",  "RoofBoard3",     "RearDoor",
            "SeatedFemale", "Meter",      "DropDoor",    "StandingFemale", "SeatedMale",
            "StandingMale", "Hazards",    "RearDoorOpen"};
        ASSERT_GT(taxi->child_count(), 13u);
        for (std::size_t i = 0; i < 13; ++i) EXPECT_EQ(taxi->child(i)->name, kFixed[i]) << car;
        EXPECT_EQ(taxi->child(CityTaxi::kBodyChild)->name, "Body") << car;

        auto* setup = taxi->get<CarSetup>();
        ASSERT_NE(setup, nullptr);
        for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(setup->thisCarBoards.at(i), taxi->child(i));
        // Paint and decal go on the body, the rim texture on every rim.
        EXPECT_EQ(shared(taxi->child(CityTaxi::kBodyChild)), setup->thisCarMat) << car;
        int rims = 0;
        for (std::size_t i = 13; i < taxi->child_count(); ++i) {
            GameObject* c = taxi->child(i);
            if (c->name != "Wheel") continue;
            ASSERT_NE(c->find_child("Rim"), nullptr);
            EXPECT_EQ(shared(c->find_child("Rim")), setup->thisCarRim) << car;
            ++rims;
        }
        EXPECT_EQ(rims, 4) << car;
        // The doors are painted with the body.
        for (std::size_t door : {4u, 7u, 12u})
            EXPECT_EQ(shared(taxi->child(door)->child(0)), setup->thisCarMat) << door;
        // Headless, nothing turns the wheels or lights the lamps.
        EXPECT_EQ(taxi->get<TaxiWheels>(), nullptr);
        EXPECT_EQ(taxi->get<BrakeLights>(), nullptr);
    }
}

TEST(CityTaxi, InAWindowTheWheelsFollowTheCarAndTheBrakeLampsWaitDark) {
    RuntimeOptions o = RuntimeOptions::for_tests();
    o.headless = false;
    test::TestRuntime t(o);
    GameObject* taxi = CityTaxi::build(*t, 1, {}, {});
    auto* wheels = taxi->get<TaxiWheels>();
    auto* brake = taxi->get<BrakeLights>();
    ASSERT_NE(wheels, nullptr);
    ASSERT_NE(brake, nullptr);
    for (GameObject* w : wheels->wheels) {
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->name, "Wheel");
    }
    ASSERT_NE(brake->lamps, nullptr);
    EXPECT_FALSE(brake->lamps->active_self());
}

}  // namespace
}  // namespace fl
