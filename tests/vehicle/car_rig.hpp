/*
 * Each test gets its own physics world: the constructor places a static ground and a taxi body 0.6
 * m up, then attaches the car to that body. A test calls drive to hold one control input for a
 * stretch of simulated time, and reads the result from position or from the car itself.
 */
#pragma once
// A bare Bullet world with a flat ground and one car, no engine around it.
#include <btBulletDynamicsCommon.h>

#include <memory>

#include "vehicle/raycast_car.hpp"

namespace fl::test {

struct CarRig {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btStaticPlaneShape ground_shape{btVector3(0, 1, 0), 0};
    std::unique_ptr<btRigidBody> ground;
    RaycastCarTuning tuning;
    RaycastCar::BodyShape shape{tuning};
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<RaycastCar> car;

    explicit CarRig(const RaycastCarTuning& t = {}) : tuning(t) {
        world.setGravity(btVector3(0, -9.81f, 0));
        btTransform at;
        at.setIdentity();
        ground = std::make_unique<btRigidBody>(0.0f, nullptr, &ground_shape);
        ground->setWorldTransform(at);
        world.addRigidBody(ground.get());
        btVector3 inertia;
        shape.compound->calculateLocalInertia(tuning.mass, inertia);
        body = std::make_unique<btRigidBody>(tuning.mass, nullptr, shape.compound.get(), inertia);
        at.setOrigin(btVector3(0, 0.6f, 0));
        body->setWorldTransform(at);
        world.addRigidBody(body.get());
        car = std::make_unique<RaycastCar>(world, *body, tuning);
    }
    // The car refers to the world and the body, so it goes first. The bodies must leave the world
    // while they still exist, because members die in reverse order and the world would otherwise
    // outlive them with dangling pointers.
    ~CarRig() {
        car.reset();
        world.removeRigidBody(body.get());
        world.removeRigidBody(ground.get());
    }
    void drive(const ControlInput& c, float seconds) {
        car->set_control(c);
        // Adding a half rounds to whole steps, so 0.1 s gives 5 and 0 s none. Zero substeps makes
        // Bullet advance exactly 0.02 s per call.
        for (int i = 0; i < int(seconds / 0.02f + 0.5f); ++i) world.stepSimulation(0.02f, 0);
    }
    btVector3 position() const { return body->getWorldTransform().getOrigin(); }
};

}  // namespace fl::test
