// The gameplay scene's four taxis as the level scripts see them: the children they reach by
// index in their order, the garage's materials on the parts that show them, each taxi's own
// tuning, and the look-only behaviours and lamps only where something is drawn.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/assets.hpp"
#include "engine/mesh_renderer.hpp"
#include "engine/rigid_body.hpp"
#include "engine/runtime.hpp"
#include "engine/scene_reader.hpp"
#include "level/brake_lights.hpp"
#include "level/car_setup.hpp"
#include "level/taxi_wheels.hpp"
#include "scenes/game_registry.hpp"
#include "support/test_runtime.hpp"
#include "vehicle/handling_table.hpp"
#include "vehicle/vehicle_controller.hpp"

namespace fl {
namespace {

const MaterialPtr& shared(GameObject* o) {
    return o->get<MeshRenderer>()->materials.at(0);
}

// The gameplay file's taxi entries, with the controls they name, as a file of their own.
std::string taxis_of_the_gameplay_file() {
    std::ifstream in(asset_path("scenes/Gameplay.json"));
    std::stringstream text;
    text << in.rdbuf();
    const SceneJson gameplay = SceneJson::parse(text.str());
    SceneJson objects = SceneJson::array({SceneJson::parse(R"({"name": "DRVCANVAS"})")});
    for (const auto& e : gameplay["objects"])
        if (e.contains("prefab") && e["prefab"] == "prefabs/gameplay_taxi.json")
            objects.push_back(e);
    SceneJson doc = SceneJson::object();
    doc["version"] = 1;
    doc["materials"] = gameplay["materials"];
    doc["objects"] = std::move(objects);
    return doc.dump();
}

// The four taxis built as a headless run or a window builds them.
template <class Check>
void with_taxis(bool window, Check check) {
    RuntimeOptions o = RuntimeOptions::for_tests();
    o.headless = !window;
    test::TestRuntime t(o);
    const std::string text = taxis_of_the_gameplay_file();
    t.rt->trial_build([&] {
        SceneReader(game_registry(), *t.rt).build_text(text, "taxis.json", asset_path("scenes"));
        std::vector<GameObject*> taxis;
        for (const auto& obj : t.rt->staged_objects())
            if (!obj->parent() && obj->name.starts_with("Taxi")) taxis.push_back(obj.get());
        ASSERT_EQ(taxis.size(), 4u);
        check(t.rt->staged_objects().front().get(), taxis);
    });
}

TEST(GameplayTaxi, FixedChildrenKeepTheirOrderAndEachTaxiHasItsOwnTuningAndMaterials) {
    with_taxis(false, [](GameObject* controls, const std::vector<GameObject*>& taxis) {
        for (int car = 0; car < 4; ++car) {
            SCOPED_TRACE(car);
            GameObject* taxi = taxis[static_cast<std::size_t>(car)];
            EXPECT_EQ(taxi->name, "Taxi" + std::to_string(car));
            EXPECT_FALSE(taxi->active_self());
            static const char* kFixed[] = {
                "RoofBoard0",   "RoofBoard1", "RoofBoard2",  "RoofBoard3",     "RearDoor",
                "SeatedFemale", "Meter",      "DropDoor",    "StandingFemale", "SeatedMale",
                "StandingMale", "Hazards",    "RearDoorOpen"};
            ASSERT_GT(taxi->child_count(), 13u);
            for (std::size_t i = 0; i < 13; ++i) EXPECT_EQ(taxi->child(i)->name, kFixed[i]);
            EXPECT_EQ(taxi->child(13)->name, "Body");

            auto* setup = taxi->get<CarSetup>();
            ASSERT_NE(setup, nullptr);
            EXPECT_EQ(setup->carNumber, car);
            for (std::size_t i = 0; i < 4; ++i)
                EXPECT_EQ(setup->thisCarBoards.at(i), taxi->child(i));
            // Paint on the body and the doors, the rim texture on every rim.
            EXPECT_EQ(shared(taxi->child(13)), setup->thisCarMat);
            for (std::size_t door : {4u, 7u, 12u})
                EXPECT_EQ(shared(taxi->child(door)->child(0)), setup->thisCarMat) << door;
            int rims = 0;
            for (std::size_t i = 13; i < taxi->child_count(); ++i) {
                GameObject* c = taxi->child(i);
                if (c->name != "Wheel") continue;
                ASSERT_NE(c->find_child("Rim"), nullptr);
                EXPECT_EQ(shared(c->find_child("Rim")), setup->thisCarRim);
                ++rims;
            }
            EXPECT_EQ(rims, 4);
            // Each copy paints its own material; none is another taxi's.
            if (car > 0) {
                EXPECT_NE(setup->thisCarMat, taxis[0]->get<CarSetup>()->thisCarMat);
            }

            // The handling table's taxi at its position, the body as heavy as it says.
            const RaycastCarTuning want =
                HandlingTable::shared().tuning(static_cast<std::size_t>(car));
            auto* vc = taxi->get<VehicleController>();
            ASSERT_NE(vc, nullptr);
            EXPECT_EQ(vc->tuning.mass, want.mass);
            EXPECT_EQ(vc->tuning.engine_force, want.engine_force);
            EXPECT_EQ(vc->tuning.top_speed, want.top_speed);
            EXPECT_EQ(taxi->get<RigidBody>()->mass, want.mass);
            EXPECT_EQ(vc->controls_root, controls);

            // Headless, nothing turns the wheels or lights the lamps, and there are no lamps.
            EXPECT_EQ(taxi->get<TaxiWheels>(), nullptr);
            EXPECT_EQ(taxi->get<BrakeLights>(), nullptr);
            EXPECT_EQ(taxi->find_child("BrakeLights"), nullptr);
        }
    });
}

TEST(GameplayTaxi, InAWindowTheWheelsFollowTheCarAndTheBrakeLampsWaitDark) {
    with_taxis(true, [](GameObject*, const std::vector<GameObject*>& taxis) {
        for (GameObject* taxi : taxis) {
            SCOPED_TRACE(taxi->name);
            auto* wheels = taxi->get<TaxiWheels>();
            auto* brake = taxi->get<BrakeLights>();
            ASSERT_NE(wheels, nullptr);
            ASSERT_NE(brake, nullptr);
            for (GameObject* w : wheels->wheels) {
                ASSERT_NE(w, nullptr);
                EXPECT_EQ(w->name, "Wheel");
                EXPECT_EQ(w->parent(), taxi);
            }
            ASSERT_NE(brake->lamps, nullptr);
            EXPECT_EQ(brake->lamps->parent(), taxi);
            EXPECT_FALSE(brake->lamps->active_self());
        }
        // The lamps wear their own taxi's shape.
        EXPECT_NE(taxis[0]->find_child("BrakeLights")->get<MeshRenderer>()->mesh,
                  taxis[3]->find_child("BrakeLights")->get<MeshRenderer>()->mesh);
    });
}

}  // namespace
}  // namespace fl
