#pragma once
#include "engine/collider.hpp"

namespace fl {

// Upright capsule (along the object's y axis), as for standing figures.
class CapsuleCollider : public Collider {
  public:
    float radius = 0.5f;
    float height = 2.0f;  // end to end, caps included
    std::unique_ptr<btCollisionShape> make_shape(Vec3 scale) const override;
};

}  // namespace fl
