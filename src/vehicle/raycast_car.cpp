/*
 * Drives a Bullet raycast vehicle on a chassis body it does not own. The dynamics world calls
 * updateAction in each simulation step; that turns the latest control input into wheel angle,
 * engine force and brake impulse, then lets Bullet work the suspension and push the chassis. Wheel
 * rays go through a raycaster that merges hits in the physics world with an optional ground
 * callback. World and chassis are held as plain pointers, so the world must outlive the car, and
 * so must the chassis unless a lifetime token is passed.
 */
#include "vehicle/raycast_car.hpp"

#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletDynamics/Dynamics/btDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <cmath>

namespace fl {

// Wheel rays must see the ground, not the car itself, trigger volumes (coins, drop-off
// zones) or anything the chassis does not collide with.
class RaycastCar::Raycaster : public btVehicleRaycaster {
  public:
    Raycaster(btDynamicsWorld& world, btRigidBody& chassis) : world_(&world), chassis_(&chassis) {}

    RaycastCar::ExtraGround extra;

    void* castRay(const btVector3& from, const btVector3& to,
                  btVehicleRaycasterResult& result) override {
        void* hit = cast_world(from, to, result);
        if (!extra) return hit;
        // Both results are fractions of the same ray, so the smaller one is nearer: a callback
        // value of 0.4 beats a world hit at 0.6. On a tie the world's hit stays.
        const auto f = extra(from, to);
        if (!f || (hit && *f >= result.m_distFraction)) return hit;
        result.m_hitPointInWorld = from.lerp(to, *f);
        // Extra ground counts as level, so the suspension pushes straight up from it.
        result.m_hitNormalInWorld = btVector3(0, 1, 0);
        result.m_distFraction = *f;
        return &fixed_;  // the vehicle only asks whether something was hit
    }

  private:
    void* cast_world(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) {
        struct Callback : btCollisionWorld::ClosestRayResultCallback {
            Callback(const btVector3& a, const btVector3& b, const btRigidBody* self)
                : ClosestRayResultCallback(a, b), self(self) {}
            bool needsCollision(btBroadphaseProxy* proxy) const override {
                const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
                if (obj == self || !obj->hasContactResponse()) return false;
                // Skipping other objects here lets the ray carry on to the ground behind them. It
                // also means the upcast at the end cannot give null, which the vehicle would take
                // for a miss.
                if (!btRigidBody::upcast(obj)) return false;
                return ClosestRayResultCallback::needsCollision(proxy);
            }
            const btRigidBody* self;
        };
        Callback cb(from, to, chassis_);
        // Borrowing the chassis's own filter makes the rays hit what the body would collide with.
        // Without a broadphase handle the callback's default filter stays.
        if (const auto* proxy = chassis_->getBroadphaseHandle()) {
            cb.m_collisionFilterGroup = proxy->m_collisionFilterGroup;
            cb.m_collisionFilterMask = proxy->m_collisionFilterMask;
        }
        world_->rayTest(from, to, cb);
        if (!cb.hasHit()) return nullptr;
        result.m_hitPointInWorld = cb.m_hitPointWorld;
        result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
        result.m_distFraction = cb.m_closestHitFraction;
        return const_cast<btRigidBody*>(btRigidBody::upcast(cb.m_collisionObject));
    }

    btDynamicsWorld* world_;
    btRigidBody* chassis_;
    // Zero mass makes this a fixed body; it stands for whatever the callback reports as ground.
    btRigidBody fixed_{0, nullptr, nullptr};
};

void RaycastCar::set_extra_ground(ExtraGround ground) {
    raycaster_->extra = std::move(ground);
}

// The compound refers to the box by plain pointer, so both must live for as long as a body uses
// the compound.
RaycastCar::BodyShape::BodyShape(const RaycastCarTuning& t)
    : box(std::make_unique<btBoxShape>(t.body_half_extents)),
      compound(std::make_unique<btCompoundShape>()) {
    // Body box raised above the centre of mass: a low centre keeps the taxi upright.
    btTransform lift;
    lift.setIdentity();
    lift.setOrigin(btVector3(0, t.body_lift, 0));
    compound->addChildShape(lift, box.get());
}

RaycastCar::BodyShape::~BodyShape() = default;

// Whether to watch the chassis is decided once, here: a token that is empty or already expired
// means the chassis is taken as alive throughout. The initialiser reads chassis_life_, so that
// member must stay declared before watch_chassis_.
RaycastCar::RaycastCar(btDynamicsWorld& world, btRigidBody& chassis, const RaycastCarTuning& t,
                       std::weak_ptr<const void> chassis_life)
    : world_(&world),
      chassis_(&chassis),
      chassis_life_(std::move(chassis_life)),
      watch_chassis_(!chassis_life_.expired()),
      tuning_(t),
      raycaster_(std::make_unique<Raycaster>(world, chassis)) {
    bt_tuning_.m_suspensionStiffness = t.suspension_stiffness;
    bt_tuning_.m_suspensionCompression = t.damping_compression;
    bt_tuning_.m_suspensionDamping = t.damping_relaxation;
    // In centimetres, 80% of the rest length: 0.30 m gives 24.
    bt_tuning_.m_maxSuspensionTravelCm = t.suspension_rest * 100.0f * 0.8f;
    bt_tuning_.m_frictionSlip = t.friction_slip;
    // Each wheel may carry up to four times the car's whole weight, about 54,900 N at 1400 kg.
    bt_tuning_.m_maxSuspensionForce = t.mass * 9.81f * 4.0f;
    vehicle_ = std::make_unique<btRaycastVehicle>(bt_tuning_, &chassis, raycaster_.get());
    vehicle_->setCoordinateSystem(0, 1, 2);
    // Engine force does not wake a sleeping body, so a parked car must not be allowed to fall
    // asleep.
    chassis.setActivationState(DISABLE_DEACTIVATION);

    const btVector3 down(0, -1, 0);
    const btVector3 axle(-1, 0, 0);  // with y up this makes +z the rolling direction
    const float x[4] = {-t.track_half, t.track_half, -t.track_half, t.track_half};
    const float z[4] = {t.front_axle, t.front_axle, t.rear_axle, t.rear_axle};
    // The order, front pair first and left before right, is what apply_control and the wheel
    // indices in wheel_transform rely on.
    for (int i = 0; i < 4; ++i) {
        auto& w = vehicle_->addWheel(btVector3(x[i], 0, z[i]), down, axle, t.suspension_rest,
                                     t.wheel_radius, bt_tuning_, i < 2);
        w.m_rollInfluence = t.roll_influence;
    }
    vehicle_->resetSuspension();
    world.addAction(this);
}

RaycastCar::~RaycastCar() {
    // Must happen before the members go, or the world would step a destroyed car.
    world_->removeAction(this);
}

float RaycastCar::forward_speed() const {
    if (!chassis_alive()) return 0.0f;
    const btVector3 fwd = chassis_->getWorldTransform().getBasis().getColumn(2);
    return chassis_->getLinearVelocity().dot(fwd);
}

// With the defaults, 14 m/s gives 0.6 / 2 = 0.3 rad. Reversing narrows the lock in the same way.
float RaycastCar::max_steer_angle(float speed) const {
    return tuning_.max_steer / (1.0f + std::fabs(speed) / tuning_.steer_falloff);
}

int RaycastCar::wheels_on_ground() const {
    int n = 0;
    for (int i = 0; i < vehicle_->getNumWheels(); ++i)
        n += vehicle_->getWheelInfo(i).m_raycastInfo.m_isInContact ? 1 : 0;
    return n;
}

btTransform RaycastCar::wheel_transform(int wheel) const {
    // True takes the chassis pose from its motion state, if it has one, so the wheels line up with
    // the interpolated body.
    vehicle_->updateWheelTransform(wheel, true);
    return vehicle_->getWheelInfo(wheel).m_worldTransform;
}

void RaycastCar::apply_control(float dt) {
    const RaycastCarTuning& t = tuning_;
    const float v = forward_speed();
    const ControlInput& c = control_;

    const float target = c.steer * max_steer_angle(v);
    // At 2.5 rad/s and a 1/60 s step the wheels turn at most about 0.042 rad per step.
    const float step = t.steer_rate * dt;
    steer_angle_ += std::clamp(target - steer_angle_, -step, step);

    // Brake values are impulses per wheel per step in Bullet: derive them from a wanted
    // deceleration so the feel does not depend on the step length.
    const float per_wheel = t.mass * dt / 4.0f;
    float engine = 0.0f;
    // Coasting drag is the default; the branches below replace it when a pedal takes over.
    float brake = t.coast_decel * per_wheel;
    // The brake wins when both pedals are pressed.
    if (c.brake > 0.05f) {
        // Above 0.8 m/s the pedal slows the car; below that it reverses, unless the handbrake is
        // held. Once reverse top speed is reached neither branch runs, and the coasting drag holds
        // the speed down.
        if (v > 0.8f || c.handbrake) {
            brake = c.brake * t.brake_decel * per_wheel;
        } else if (v > -t.reverse_top_speed) {
            engine = -c.brake * t.reverse_force;  // held at a standstill: reverse
            brake = 0.0f;
        }
    } else if (c.throttle > 0.0f) {
        // Rolling backwards, the throttle brakes until the car has nearly stopped, then drives.
        if (v < -0.8f) {
            brake = c.throttle * t.brake_decel * per_wheel;
        } else {
            // The cube keeps most of the pull until late: 87.5% is left at half the top speed and
            // none at the top.
            const float ratio = std::clamp(v / t.top_speed, 0.0f, 1.0f);
            engine = c.throttle * t.engine_force * (1.0f - ratio * ratio * ratio);
            brake = 0.0f;
        }
    }
    for (int i = 0; i < 4; ++i) {
        const bool front = i < 2;
        vehicle_->setSteeringValue(front ? steer_angle_ : 0.0f, i);
        vehicle_->applyEngineForce(front ? 0.0f : engine * 0.5f, i);
        float b = brake;
        auto& info = vehicle_->getWheelInfo(i);
        if (!front && c.handbrake) {
            // The larger value is taken so that the handbrake never weakens a harder foot brake.
            // The lowered rear grip lets the tail slide, and the other branch restores it on
            // release.
            b = std::max(b, 1.2f * t.brake_decel * per_wheel);
            info.m_frictionSlip = t.handbrake_slip;
        } else {
            info.m_frictionSlip = t.friction_slip;
        }
        vehicle_->setBrake(b, i);
    }
}

void RaycastCar::updateAction(btCollisionWorld*, btScalar dt) {
    // A kinematic or static chassis has no finite mass for the suspension to act on.
    if (!chassis_alive() || chassis_->isStaticOrKinematicObject() || chassis_->getInvMass() <= 0.0f)
        return;
    // Comes first so that this step's forces are in place when Bullet updates the vehicle.
    apply_control(float(dt));
    vehicle_->updateVehicle(dt);
}

}  // namespace fl
