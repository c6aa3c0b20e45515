#pragma once

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace fl {

// Bullet's two-tree broadphase, with the same pairs in the same order, made cheap for the
// many things that move but meet nothing at rest (traffic among the houses).
//
// Whenever an object leaves its bounds, the stock broadphase walks the whole tree of
// resting objects for every one that overlaps it, even when the pair filter turns each of
// them away. For an object the game calls blind (it pairs with nothing blind, only with
// triggers and dynamic bodies), a grid over the resting tree first finds what it overlaps:
// if the filter turns all of it away, the walk is skipped and only its count is kept, as
// the walk would have (it paces the pair cleanup). Otherwise the walk runs as ever.
class SceneryBroadphase : public btDbvtBroadphase {
  public:
    using BlindTest = std::function<bool(const btBroadphaseProxy*)>;

    explicit SceneryBroadphase(BlindTest blind) : blind_(std::move(blind)) {}

    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabb_min, const btVector3& aabb_max,
                 btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void calculateOverlappingPairs(btDispatcher* dispatcher) override;
    // Rays and sweeps meet the resting objects in the order the tree walk would, found
    // through the grid.
    void rayTest(const btVector3& from, const btVector3& to, btBroadphaseRayCallback& callback,
                 const btVector3& aabb_min = btVector3(0, 0, 0),
                 const btVector3& aabb_max = btVector3(0, 0, 0)) override;

    // Resting objects the grid holds (the stock resting tree's leaves).
    int resting_count() const { return int(items_.size() - free_.size()); }

  private:
    struct Item {
        btDbvtProxy* proxy = nullptr;
        btDbvtVolume volume;
        bool blind = false;
        int x0 = 0, z0 = 0, x1 = -1, z1 = -1;  // cells covered; none for a big one
    };

    void collide_resting(btDbvtProxy* proxy);
    void rest(btDbvtProxy* proxy);
    void wake(btDbvtProxy* proxy);
    void lay_out(const std::vector<btDbvtProxy*>& first);
    int cell_x(float x) const;
    int cell_z(float z) const;

    BlindTest blind_;
    std::vector<btDbvtProxy*> resting_;
    std::vector<const btDbvtNode*> hits_;
    std::vector<Item> items_;
    std::vector<std::uint32_t> free_;
    std::unordered_map<const btBroadphaseProxy*, std::uint32_t> index_;
    std::vector<std::vector<std::uint32_t>> cells_;  // items whose bounds touch each cell
    std::vector<std::uint32_t> big_;                 // items over too many cells to list
    float origin_x_ = 0, origin_z_ = 0, per_cell_ = 1;
    int nx_ = 0, nz_ = 0;
};

}  // namespace fl
