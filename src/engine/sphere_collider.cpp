/*
 * Builds a Bullet sphere, which has one radius: scale (1, -3, 2) turns radius 0.5 into 1.5.
 */
#include "engine/sphere_collider.hpp"

#include <BulletCollision/CollisionShapes/btSphereShape.h>

#include <algorithm>
#include <cmath>

namespace fl {

std::unique_ptr<btCollisionShape> SphereCollider::make_shape(Vec3 scale) const {
    const float k = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
    return std::make_unique<btSphereShape>(std::fabs(radius) * k);
}

}  // namespace fl
