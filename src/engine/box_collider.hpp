#pragma once
#include "engine/collider.hpp"

namespace fl {

class BoxCollider : public Collider {
  public:
    Vec3 size{1, 1, 1};  // full edge lengths in the object's space
    std::unique_ptr<btCollisionShape> make_shape(Vec3 scale) const override;
};

}  // namespace fl
