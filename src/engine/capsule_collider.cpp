/*
 * Sizes an upright Bullet capsule, whose height excludes the caps: radius 0.5 and height 2 at
 * scale 1 leave 1 between them.
 */
#include "engine/capsule_collider.hpp"

#include <BulletCollision/CollisionShapes/btCapsuleShape.h>

#include <algorithm>
#include <cmath>

namespace fl {

std::unique_ptr<btCollisionShape> CapsuleCollider::make_shape(Vec3 scale) const {
    const float r = std::fabs(radius) * std::max(std::fabs(scale.x), std::fabs(scale.z));
    const float h = std::fabs(height) * std::fabs(scale.y);
    return std::make_unique<btCapsuleShape>(r, std::max(0.0f, h - 2.0f * r));
}

}  // namespace fl
