/*
 * Turns edge lengths and the object's scale into Bullet's half extents: an edge of 2 at scale -3
 * gives 3.
 */
#include "engine/box_collider.hpp"

#include <BulletCollision/CollisionShapes/btBoxShape.h>

#include <cmath>

namespace fl {

std::unique_ptr<btCollisionShape> BoxCollider::make_shape(Vec3 scale) const {
    const Vec3 s = size.scaled(scale);
    return std::make_unique<btBoxShape>(btVector3(std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)) *
                                        0.5f);
}

}  // namespace fl
