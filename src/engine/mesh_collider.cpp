/*
 * Builds a Bullet collision shape from scaled mesh data: a convex hull when a rigid body is
 * attached, otherwise the triangles themselves.
 */
#include "engine/mesh_collider.hpp"

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <BulletCollision/CollisionShapes/btTriangleMesh.h>

#include "engine/rigid_body.hpp"

namespace fl {

MeshCollider::MeshCollider() = default;
MeshCollider::MeshCollider(const Mesh& mesh) : positions(mesh.positions), indices(mesh.indices) {}
MeshCollider::~MeshCollider() = default;

std::unique_ptr<btCollisionShape> MeshCollider::make_shape(Vec3 scale) const {
    auto at = [&](std::uint32_t i) {
        const Vec3 p = positions[i].scaled(scale);
        return btVector3(p.x, p.y, p.z);
    };
    // Bullet's BVH triangle mesh is meant for static objects, so a body gets the hull, which fills
    // in hollows.
    if (attached_rigid_body()) {
        auto hull = std::make_unique<btConvexHullShape>();
        for (std::uint32_t i = 0; i < positions.size(); ++i) hull->addPoint(at(i), false);
        // addPoint() was told not to update the bounds, so they are computed once here.
        hull->recalcLocalAabb();
        return hull;
    }
    // The BVH shape only points at this data, so the member must outlive it; another call replaces
    // the data, so drop the earlier shape first.
    triangles_ = std::make_unique<btTriangleMesh>();
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        const auto a = indices[t], b = indices[t + 1], c = indices[t + 2];
        if (a >= positions.size() || b >= positions.size() || c >= positions.size()) continue;
        triangles_->addTriangle(at(a), at(b), at(c), true);
    }
    if (triangles_->getNumTriangles() == 0) return std::make_unique<btEmptyShape>();
    return std::make_unique<btBvhTriangleMeshShape>(triangles_.get(), true);
}

}  // namespace fl
