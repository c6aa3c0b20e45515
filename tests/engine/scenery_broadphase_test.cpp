/*
 * Runs one town on Bullet's btDbvtBroadphase and one on SceneryBroadphase, and demands the same
 * pairs, manifold counts, poses and ray hits, in the same order. Both are built from the same seed
 * and driven by the step number alone, so the broadphase is the one thing that differs. Order
 * counts because Bullet solves contacts in an order that follows from the pairs, and another order
 * would soon shift the poses. The Kind stored in each body's user index steers both the overlap
 * filter and the choice of what counts as scenery.
 */
#include "engine/scenery_broadphase.hpp"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace fl {
namespace {

// Only Dynamic has mass. Moved is kinematic and placed by hand each step, while Trigger is static
// and gives no contact response.
enum Kind { Scenery, Trigger, Moved, Dynamic };

// Town::add sets the user index before the body enters the world, because adding it creates the
// proxy and can already lead here.
Kind kind_of(const btBroadphaseProxy* p) {
    return Kind(static_cast<const btCollisionObject*>(p->m_clientObject)->getUserIndex());
}

// The game's rule in small: scenery meets only dynamic bodies and triggers that move.
struct Filter : btOverlapFilterCallback {
    // With this callback set, Bullet skips its own group and mask test. Moved against Trigger
    // passes, but Moved against Scenery, Moved against Moved and Trigger against Trigger do not.
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        const Kind ka = kind_of(a), kb = kind_of(b);
        if (ka == Dynamic || kb == Dynamic) return true;
        return (ka == Trigger || kb == Trigger) && (ka == Moved || kb == Moved);
    }
};

// One town, built and driven the same way on either broadphase.
struct Town {
    explicit Town(bool scenery) {
        if (scenery)
            broadphase = std::make_unique<SceneryBroadphase>([](const btBroadphaseProxy* p) {
                return kind_of(p) == Scenery || kind_of(p) == Moved;
            });
        else
            broadphase = std::make_unique<btDbvtBroadphase>();
        world = std::make_unique<btDiscreteDynamicsWorld>(&dispatcher, broadphase.get(), &solver,
                                                          &config);
        world->getPairCache()->setOverlapFilterCallback(&filter);
        // Bullet now refreshes the boxes of active bodies only. Static ones sleep, so step() has
        // to call updateSingleAabb whenever it shifts one.
        world->setForceUpdateAllAabbs(false);
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> at(-100.0f, 100.0f), size(1.0f, 12.0f);
        // Half extents, so the ground's top lies at y = 0. It is body 0, the next 150 are scenery,
        // and step() picks bodies by these indices.
        add(Scenery, {0, -1, 0}, {400, 1, 400});
        for (int i = 0; i < 150; ++i)
            add(Scenery, {at(rng), size(rng) * 0.5f, at(rng)}, {size(rng), size(rng), size(rng)});
        for (int i = 0; i < 20; ++i) add(Trigger, {at(rng), 1.0f, at(rng)}, {3, 2, 3});
        for (int i = 0; i < 12; ++i) add(Moved, {at(rng), 0.75f, at(rng)}, {1, 0.75f, 2});
        gate = add(Scenery, {0, 0.5f, 0}, {100, 0.5f, 0.2f});  // across every car's way
        for (int i = 0; i < 3; ++i) add(Dynamic, {float(i) * 4.0f, 3.0f, 0.0f}, {1, 0.5f, 2});
    }

    btRigidBody* add(Kind kind, btVector3 at, btVector3 half) {
        shapes.push_back(std::make_unique<btBoxShape>(half));
        const float mass = kind == Dynamic ? 1000.0f : 0.0f;
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shapes.back()->calculateLocalInertia(mass, inertia);
        // Without a motion state the body's own transform is its pose, which lets step() place it
        // with setWorldTransform.
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shapes.back().get(), inertia);
        info.m_startWorldTransform.setOrigin(at);
        // Bodies are only ever appended, and one taken out of the world keeps its place, so an
        // index means the same body in both towns.
        bodies.push_back(std::make_unique<btRigidBody>(info));
        btRigidBody* b = bodies.back().get();
        b->setUserIndex(kind);
        if (kind == Trigger)
            b->setCollisionFlags(b->getCollisionFlags() |
                                 btCollisionObject::CF_NO_CONTACT_RESPONSE);
        if (kind == Moved) {
            b->setCollisionFlags(b->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            // A kinematic body that fell asleep would no longer have its box refreshed.
            b->setActivationState(DISABLE_DEACTIVATION);
        }
        world->addRigidBody(b, 1, -1);
        return b;
    }

    void step(int n) {
        // Cars drive round, one now and then jumps, the dynamic ones are pushed about;
        // scenery is moved, taken away and put up while the town runs.
        for (auto& b : bodies) {
            if (b->getUserIndex() == Moved) {
                // The range loop has no index, so it is taken from the element's address; it gives
                // each car its own radius and phase.
                const float k = float(&b - &bodies.front());
                btTransform t = b->getWorldTransform();
                const float a = 0.01f * float(n) + k;
                t.setOrigin(
                    btVector3(std::cos(a) * (20 + k), 0.75f, std::sin(a * 0.7f) * (20 + k)));
                if (n % 97 == int(k)) t.setOrigin(t.getOrigin() + btVector3(60, 0, 0));
                b->setWorldTransform(t);
            } else if (b->getUserIndex() == Dynamic && n % 40 == 0) {
                // Setting a velocity does not wake a sleeping body, so it is activated first.
                b->activate(true);
                b->setLinearVelocity(btVector3(std::sin(float(n)) * 8, 2, std::cos(float(n)) * 8));
            }
        }
        if (n % 50 == 25) {
            // Picks body 26, 76 or 126, always one of the 150 scenery boxes and never the ground.
            btRigidBody* b = bodies[std::size_t(1 + n % 150)].get();
            btTransform t = b->getWorldTransform();
            t.setOrigin(t.getOrigin() + btVector3(0.5f, 0, 0));
            b->setWorldTransform(t);
            world->updateSingleAabb(b);
        }
        if (n % 30 == 10) {
            btTransform t = gate->getWorldTransform();
            t.setOrigin(btVector3(0, 0.5f, float(n % 7)));
            gate->setWorldTransform(t);
            world->updateSingleAabb(gate);
        }
        // Step 35 takes away body 37 and adds a trigger; step 105 takes away 107 and adds scenery.
        // Neither is among the bodies shifted above, which must still have a proxy for
        // updateSingleAabb. Adding waits until after the loop over bodies, since growing the
        // vector would invalidate it.
        if (n % 70 == 35) {
            world->removeRigidBody(bodies[std::size_t(2 + n % 140)].get());
            add(n % 140 == 35 ? Trigger : Scenery, {float(n % 60) - 30, 1, 10}, {2, 1, 6});
        }
        // Zero substeps makes Bullet take exactly one step of the given length, with no time
        // carried over.
        world->stepSimulation(1.0f / 50.0f, 0);
    }

    // Two ids per pair, left in the cache's own order. Ids are comparable between the towns, where
    // proxy pointers are not.
    std::vector<int> pairs() const {
        std::vector<int> ids;
        const auto& a = world->getPairCache()->getOverlappingPairArray();
        for (int i = 0; i < a.size(); ++i) {
            ids.push_back(a[i].m_pProxy0->m_uniqueId);
            ids.push_back(a[i].m_pProxy1->m_uniqueId);
        }
        return ids;
    }

    Filter filter;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btSequentialImpulseConstraintSolver solver;
    std::unique_ptr<btBroadphaseInterface> broadphase;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    btRigidBody* gate = nullptr;

    // Members die in reverse order, so the bodies go before the world that still points to them
    // and must be taken out first. Those removed by step() are skipped.
    ~Town() {
        for (auto& b : bodies)
            if (b->isInWorld()) world->removeRigidBody(b.get());
    }
};

// Compares bits, not values, so even 0 and -0 differ; a tolerance would hide the first small
// drift.
bool same_pose(const btRigidBody& a, const btRigidBody& b) {
    const btTransform &ta = a.getWorldTransform(), &tb = b.getWorldTransform();
    return std::memcmp(&ta, &tb, sizeof ta) == 0;
}

// Notes which objects a ray meets in the broadphase, in order.
struct RayLog : btBroadphaseRayCallback {
    // Fills the base fields that rayTest reads. A ray 3 straight down gets inverse y = -1, sign 1
    // and length 3. Zero components get a huge inverse instead of a division by zero, and a ray of
    // no length is not normalized.
    RayLog(const btVector3& from, const btVector3& to) {
        btVector3 dir = to - from;
        dir = dir.fuzzyZero() ? btVector3(0, 0, 0) : dir.normalized();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = dir.dot(to - from);
    }
    bool process(const btBroadphaseProxy* p) override {
        met.push_back(p->m_uniqueId);
        return true;
    }
    std::vector<int> met;
};

std::vector<int> ray_met(Town& town, btVector3 from, btVector3 to, btVector3 half) {
    RayLog log(from, to);
    town.broadphase->rayTest(from, to, log, -half, half);
    return log.met;
}

TEST(SceneryBroadphase, SamePairsRaysAndMotionInTheSameOrderAsBullets) {
    Town stock(false), ours(true);
    int met = 0;
    for (int n = 0; n < 600; ++n) {
        stock.step(n);
        ours.step(n);
        ASSERT_EQ(stock.pairs(), ours.pairs()) << "step " << n;
        ASSERT_EQ(stock.dispatcher.getNumManifolds(), ours.dispatcher.getNumManifolds());
        for (std::size_t i = 0; i < stock.bodies.size(); ++i)
            ASSERT_TRUE(same_pose(*stock.bodies[i], *ours.bodies[i]))
                << "step " << n << " body " << i;
        // The grid holds just what rests in Bullet's resting tree.
        ASSERT_EQ(static_cast<SceneryBroadphase&>(*ours.broadphase).resting_count(),
                  static_cast<btDbvtBroadphase&>(*stock.broadphase).m_sets[1].m_leaves);
        met = std::max(met, int(ours.pairs().size() / 2));
        if (n % 100 != 99) continue;
        // Rays and sweeps of every kind meet the same objects in the same order.
        std::mt19937 rng{unsigned(n)};
        std::uniform_real_distribution<float> at(-120.0f, 120.0f), up(-2.0f, 12.0f);
        int crossed = 0;
        for (int r = 0; r < 300; ++r) {
            const btVector3 from(at(rng), up(rng), at(rng));
            btVector3 to(at(rng), up(rng), at(rng));
            if (r % 3 == 0) to = from - btVector3(0, 3, 0);             // a wheel's
            if (r % 7 == 0) to = from + btVector3(0, 0, float(r % 5));  // level, or none
            // Odd rays are thin and even ones sweep a box. Where both rules above apply the later
            // wins: ray 21 runs 1 along z, and ray 0 has no length.
            const btVector3 half = r % 2 ? btVector3(0, 0, 0) : btVector3(0.4f, 0.4f, 0.4f);
            const auto want = ray_met(stock, from, to, half);
            ASSERT_EQ(want, ray_met(ours, from, to, half)) << "step " << n << " ray " << r;
            // Counts rays that met at least three objects, so that the order compared means
            // something.
            crossed += want.size() > 2;
        }
        EXPECT_GT(crossed, 10);
    }
    EXPECT_GT(met, 3);  // the run did make pairs to compare
}

}  // namespace
}  // namespace fl
