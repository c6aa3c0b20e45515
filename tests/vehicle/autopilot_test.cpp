/*
 * Drives a simulated taxi with the autopilot through a Bullet world built from the test city's
 * road data. Each step passes the car's state to the pilot, applies the control it returns,
 * advances physics by 0.02 s and then records what happened. One test follows a long route to its
 * end without leaving the road or touching a building; the other blocks the lane and expects the
 * pilot to reverse and not give up.
 */
#include "vehicle/autopilot.hpp"
#include "vehicle/raycast_car.hpp"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace fl {
namespace {

// The test city's buildings as Bullet boxes, a ground plane and the taxi, with no
// engine around them: the pilot's driving alone.
struct CityRig {
    // Declaration order matters, since members are destroyed in reverse: the world goes before the
    // dispatcher, broadphase, solver and configuration it points to, and bodies go before their
    // shapes.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btStaticPlaneShape ground_shape{btVector3(0, 1, 0), 0};
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> statics;
    RaycastCarTuning tuning;
    RaycastCar::BodyShape shape{tuning};
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<RaycastCar> car;
    RoadNetwork roads = RoadNetwork::load(std::string(FARELINE_SOURCE_ASSETS) + "/test_city.json");

    CityRig(btVector3 start, float yaw) {
        world.setGravity(btVector3(0, -9.81f, 0));
        // The ground must stay the first entry, because touching_buildings() recognises it as
        // statics[0].
        statics.push_back(std::make_unique<btRigidBody>(0.0f, nullptr, &ground_shape));
        world.addRigidBody(statics.back().get());
        for (const auto& b : roads.buildings()) {
            // Bullet boxes take half extents, hence the factor of 0.5.
            shapes.push_back(std::make_unique<btBoxShape>(b.size * 0.5f));
            statics.push_back(std::make_unique<btRigidBody>(0.0f, nullptr, shapes.back().get()));
            // A building's position is the centre of its base, so the box is raised by half its
            // height: one 10 high standing at y 0 is centred at y 5.
            btTransform at(btQuaternion(btVector3(0, 1, 0), b.yaw),
                           b.position + btVector3(0, b.size.y() * 0.5f, 0));
            statics.back()->setWorldTransform(at);
            world.addRigidBody(statics.back().get());
        }
        btVector3 inertia;
        shape.compound->calculateLocalInertia(tuning.mass, inertia);
        body = std::make_unique<btRigidBody>(tuning.mass, nullptr, shape.compound.get(), inertia);
        body->setWorldTransform(
            btTransform(btQuaternion(btVector3(0, 1, 0), yaw), start + btVector3(0, 0.55f, 0)));
        world.addRigidBody(body.get());
        car = std::make_unique<RaycastCar>(world, *body, tuning);
    }
    void add_block(btVector3 centre, btVector3 half) {
        shapes.push_back(std::make_unique<btBoxShape>(half));
        // Joining `statics` gets the block removed by the destructor and counted by
        // touching_buildings().
        statics.push_back(std::make_unique<btRigidBody>(0.0f, nullptr, shapes.back().get()));
        statics.back()->setWorldTransform(btTransform(btQuaternion::getIdentity(), centre));
        world.addRigidBody(statics.back().get());
    }
    ~CityRig() {
        // The car goes first, as it was built on the world and the body. The bodies are then taken
        // out by hand because they are freed before the world, which would otherwise hold pointers
        // to freed objects.
        car.reset();
        world.removeRigidBody(body.get());
        for (auto& s : statics) world.removeRigidBody(s.get());
    }
    Autopilot::VehicleState state() const {
        const btTransform& t = body->getWorldTransform();
        // Column 2 is the body's z axis, its forward direction. A yaw of half pi turns +z into +x,
        // the heading both tests start with.
        return {t.getOrigin(), t.getBasis().getColumn(2), car->forward_speed()};
    }
    bool touching_buildings() const {
        for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
            auto* m = const_cast<btCollisionDispatcher&>(dispatcher).getManifoldByIndexInternal(i);
            const bool mine = m->getBody0() == body.get() || m->getBody1() == body.get();
            const bool ground =
                m->getBody0() == statics[0].get() || m->getBody1() == statics[0].get();
            // Bullet keeps a manifold while two bodies are merely close, so only one with contact
            // points counts as touching.
            if (mine && !ground && m->getNumContacts() > 0) return true;
        }
        return false;
    }
};

TEST(Autopilot, DrivesAcrossTheTestCityAndStopsAtTheTarget) {
    const float kHalfPi = 1.5707963f;
    CityRig rig(btVector3(5, 0, -1.75f), kHalfPi);  // on the first road, facing +x
    Autopilot pilot(rig.roads);
    const btVector3 target(301.75f, 0, 290.0f);
    ASSERT_TRUE(pilot.drive_to(rig.state(), target));
    // The straight line to the target is about 416 m, while going along x and then z takes about
    // 588 m, so this rules out a route that cuts across the blocks.
    EXPECT_GT(pilot.route().length(), 570.0f);
    float t = 0;
    bool hit = false;
    float fastest = 0;
    // The limit on simulated time ends the loop if the pilot never arrives; the tighter limit of
    // 90 s is checked afterwards.
    while (t < 120 && pilot.status() == Autopilot::Status::Driving) {
        rig.car->set_control(pilot.update(rig.state()));
        // Zero substeps makes Bullet advance by exactly the time given, keeping one control update
        // per physics step.
        rig.world.stepSimulation(0.02f, 0);
        t += 0.02f;
        // Latched at every step, since a brief scrape would be gone by the time the drive ends.
        hit = hit || rig.touching_buildings();
        fastest = std::max(fastest, rig.car->forward_speed());
        ASSERT_LT(rig.roads.distance_off_road(rig.state().position), 0.5f) << "t=" << t;
    }
    EXPECT_EQ(pilot.status(), Autopilot::Status::Arrived);
    EXPECT_LT(t, 90.0f);
    EXPECT_FALSE(hit);
    // Measured from the end of the planned path, not from the requested target, which need not lie
    // on it.
    EXPECT_LT((rig.state().position - pilot.route().path().points().back()).length(), 3.0f);
    std::printf("arrived in %.1f s, fastest %.1f km/h\n", t, fastest * 3.6f);
}

TEST(Autopilot, BacksOffWhenItRunsIntoSomethingAndKeepsTrying) {
    CityRig rig(btVector3(5, 0, -1.75f), 1.5707963f);
    // The box spans x 39.5 to 40.5 and z -4.25 to 0.75, so it covers the lane centre at z -1.75
    // between the start at x 5 and the target at x 90.
    rig.add_block(btVector3(40, 1, -1.75f), btVector3(0.5f, 1, 2.5f));  // across the lane
    Autopilot pilot(rig.roads);
    ASSERT_TRUE(pilot.drive_to(rig.state(), btVector3(90, 0, -1.75f)));
    bool backed = false;
    float slowest = 0;
    for (int i = 0; i < 1000; ++i) {  // 20 s
        rig.car->set_control(pilot.update(rig.state()));
        rig.world.stepSimulation(0.02f, 0);
        // Backing off is a passing state, so it is remembered across steps.
        backed = backed || pilot.backing_off();
        slowest = std::min(slowest, rig.car->forward_speed());
    }
    EXPECT_TRUE(backed);
    EXPECT_LT(slowest, -0.5f);  // it really reversed
    // Still on the near side of the block: the car neither pushed through nor drove around it.
    EXPECT_LT(rig.state().position.x(), 40.0f);
    EXPECT_NE(pilot.status(), Autopilot::Status::Unreachable);
}

}  // namespace
}  // namespace fl
