#pragma once
#include "engine/collider.hpp"

namespace fl {

class SphereCollider : public Collider {
  public:
    float radius = 0.5f;  // scaled by the largest axis of the object's scale
    std::unique_ptr<btCollisionShape> make_shape(Vec3 scale) const override;
};

}  // namespace fl
