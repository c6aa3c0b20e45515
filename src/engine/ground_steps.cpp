/*
 * Finds where a downward ray first meets the top of a yawed box, testing only boxes that a flat
 * grid lists near the ray. Adding a step just stores it and marks the grid stale; the next query
 * rebuilds it, so the const queries can write the mutable grid. Enabling and disabling the
 * component register it with the physics world and take it off again.
 */
#include "engine/ground_steps.hpp"

#include <algorithm>
#include <cmath>

#include "engine/physics_world.hpp"
#include "engine/runtime.hpp"

namespace fl {

namespace {

struct Flat {
    float x0, z0, x1, z1;
};

// A tilted wheel's ray meets the ground this far beside its foot at most.
constexpr float kReach = 0.1f;

// A rectangle along the world axes around the yawed footprint. Size 4 by 2 (x, z) at yaw 90 gives
// half extents 1.1 and 2.1: the sides swap, then kReach is added.
Flat bounds(const GroundSteps::Step& s) {
    const float a = s.yaw * kDeg2Rad;
    const float c = std::fabs(std::cos(a)), n = std::fabs(std::sin(a));
    const float hx = 0.5f * (s.size.x * c + s.size.z * n) + kReach;
    const float hz = 0.5f * (s.size.x * n + s.size.z * c) + kReach;
    return {s.centre.x - hx, s.centre.z - hz, s.centre.x + hx, s.centre.z + hz};
}

bool over(const GroundSteps::Step& s, float x, float z) {
    const float a = s.yaw * kDeg2Rad;
    const float c = std::cos(a), n = std::sin(a);
    const float dx = x - s.centre.x, dz = z - s.centre.z;
    // Into the step's own frame: its z axis is (sin yaw, cos yaw) on the ground.
    const float lx = dx * c - dz * n, lz = dx * n + dz * c;
    // Edges count as inside; kReach widens only the grid entries, not this test.
    return std::fabs(lx) <= s.size.x * 0.5f && std::fabs(lz) <= s.size.z * 0.5f;
}

}  // namespace

GroundSteps::~GroundSteps() {
    // Also runs after on_disable, so the physics world can be asked to remove the same component
    // twice.
    runtime().physics().remove_ground_steps(*this);
}

void GroundSteps::add(const Step& step) {
    pieces_.push_back(step);
    indexed_ = false;
}

void GroundSteps::on_enable() {
    runtime().physics().add_ground_steps(*this);
}

void GroundSteps::on_disable() {
    runtime().physics().remove_ground_steps(*this);
}

void GroundSteps::index() const {
    indexed_ = true;
    first_.clear();
    items_.clear();
    // With no steps the grid stays 0 by 0, and both queries find nothing.
    nx_ = nz_ = 0;
    if (pieces_.empty()) return;
    Flat all = bounds(pieces_.front());
    for (const Step& s : pieces_) {
        const Flat b = bounds(s);
        all = {std::min(all.x0, b.x0), std::min(all.z0, b.z0), std::max(all.x1, b.x1),
               std::max(all.z1, b.z1)};
    }
    x0_ = std::floor(all.x0 / kCell) * kCell;
    z0_ = std::floor(all.z0 / kCell) * kCell;
    // Bounds from -0.3 to 2.4 start the grid at -1 and need floor(3.4) + 1 = 4 cells.
    nx_ = int(std::floor((all.x1 - x0_) / kCell)) + 1;
    nz_ = int(std::floor((all.z1 - z0_) / kCell)) + 1;
    const std::size_t cells = std::size_t(nx_) * std::size_t(nz_);
    // Two passes, counting then filling: one flat array however many cells there are.
    auto each_cell = [&](const Step& s, auto&& f) {
        const Flat b = bounds(s);
        const int i0 = int((b.x0 - x0_) / kCell), i1 = int((b.x1 - x0_) / kCell);
        const int k0 = int((b.z0 - z0_) / kCell), k1 = int((b.z1 - z0_) / kCell);
        for (int k = std::max(k0, 0); k <= std::min(k1, nz_ - 1); ++k)
            for (int i = std::max(i0, 0); i <= std::min(i1, nx_ - 1); ++i)
                f(std::size_t(k) * std::size_t(nx_) + std::size_t(i));
    };
    // Counts go one slot up so that the running sum turns them into starts: cells holding 2, 0 and
    // 1 steps give 0, 2, 2, 3. Equal neighbours mark an empty cell.
    first_.assign(cells + 1, 0);
    for (const Step& s : pieces_) each_cell(s, [&](std::size_t c) { ++first_[c + 1]; });
    for (std::size_t c = 0; c < cells; ++c) first_[c + 1] += first_[c];
    items_.resize(first_[cells]);
    std::vector<std::uint32_t> fill(first_.begin(), first_.end() - 1);
    for (std::uint32_t n = 0; n < pieces_.size(); ++n)
        each_cell(pieces_[n], [&](std::size_t c) { items_[fill[c]++] = n; });
}

std::optional<float> GroundSteps::cast_down(Vec3 from, Vec3 to) const {
    if (!(from.y > to.y)) return std::nullopt;
    if (!indexed_) index();
    // A wheel's ray is short and nearly upright: mostly one cell, often an empty one.
    const float ax = (from.x - x0_) / kCell, az = (from.z - z0_) / kCell;
    const float bx = (to.x - x0_) / kCell, bz = (to.z - z0_) / kCell;
    const float lo_x = std::min(ax, bx), hi_x = std::max(ax, bx);
    const float lo_z = std::min(az, bz), hi_z = std::max(az, bz);
    if (!(hi_x >= 0 && hi_z >= 0 && lo_x < float(nx_) && lo_z < float(nz_))) return std::nullopt;
    const int i0 = std::max(0, int(lo_x)), i1 = std::min(nx_ - 1, int(hi_x));
    const int k0 = std::max(0, int(lo_z)), k1 = std::min(nz_ - 1, int(hi_z));
    std::optional<float> best;
    for (int k = k0; k <= k1; ++k) {
        for (int i = i0; i <= i1; ++i) {
            const std::size_t c = std::size_t(k) * std::size_t(nx_) + std::size_t(i);
            for (std::uint32_t n = first_[c]; n < first_[c + 1]; ++n) {
                const Step& s = pieces_[items_[n]];
                const float top = s.centre.y + s.size.y * 0.5f;
                // The top must lie between the two heights, which keeps f within 0..1: from 0.5
                // down to -0.1, a top at 0.2 gives 0.3 / 0.6 = 0.5.
                if (from.y < top || to.y > top) continue;
                const float f = (from.y - top) / (from.y - to.y);
                // A step over several cells can turn up again; one that cannot beat the best is
                // dropped before the costlier footprint test.
                if (best && f >= *best) continue;
                const Vec3 p = from + (to - from) * f;
                if (over(s, p.x, p.z)) best = f;
            }
        }
    }
    return best;
}

}  // namespace fl
