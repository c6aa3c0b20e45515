#pragma once
// Low steps in the ground, such as kerbs: the wheel rays of cars climb them, and they are
// far too low for any body to meet. So they stay out of the physics world: hundreds of
// them cost a physics step a lookup in a grid, whatever moves around them. Steps count
// while the component is enabled on an active object; they are placed in world space.
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/behaviour.hpp"
#include "engine/math.hpp"

namespace fl {

class GroundSteps : public Behaviour {
  public:
    struct Step {
        Vec3 centre;       // of the box; its top is centre.y + size.y / 2
        Vec3 size;         // across (x), up (y), along (z) before the yaw
        float yaw = 0.0f;  // degrees about y
    };

    ~GroundSteps() override;

    void add(const Step& step);
    const std::vector<Step>& steps() const { return pieces_; }

    // How far along the ray from `from` to `to` (0..1) it first meets the top of a step;
    // only a ray going down can. nullopt when it meets none.
    std::optional<float> cast_down(Vec3 from, Vec3 to) const;
    // Whether a step may lie over the ground at (x, z), or within a hand's breadth of it:
    // the quick look at a ray's foot before cast_down.
    bool near(float x, float z) const {
        if (!indexed_) index();
        const float fx = (x - x0_) / kCell, fz = (z - z0_) / kCell;
        if (!(fx >= 0 && fz >= 0 && fx < float(nx_) && fz < float(nz_))) return false;
        const std::size_t c = std::size_t(fz) * std::size_t(nx_) + std::size_t(fx);
        return first_[c] != first_[c + 1];
    }

    void on_enable() override;
    void on_disable() override;

  private:
    static constexpr float kCell = 1.0f;
    void index() const;

    std::vector<Step> pieces_;
    // A grid of 1 m cells over the steps' bounds, each cell listing the steps over it.
    mutable bool indexed_ = false;
    mutable float x0_ = 0, z0_ = 0;
    mutable int nx_ = 0, nz_ = 0;
    mutable std::vector<std::uint32_t> first_;  // per cell, into items_; one more at the end
    mutable std::vector<std::uint32_t> items_;
};

}  // namespace fl
