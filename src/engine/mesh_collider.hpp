#pragma once
// Triangle soup for static scenery (the city's streets and buildings). On a moving body it
// collides as the convex hull of its points.
#include <cstdint>
#include <vector>

#include "engine/collider.hpp"
#include "engine/mesh.hpp"

class btTriangleMesh;

namespace fl {

class MeshCollider : public Collider {
  public:
    MeshCollider();
    explicit MeshCollider(const Mesh& mesh);
    ~MeshCollider() override;

    std::vector<Vec3> positions;
    std::vector<std::uint32_t> indices;  // three per triangle

    std::unique_ptr<btCollisionShape> make_shape(Vec3 scale) const override;

  private:
    mutable std::unique_ptr<btTriangleMesh> triangles_;  // the shape refers to it
};

}  // namespace fl
