/*
 * Moves an object along its waypoints by spending a distance budget each update, carrying what is
 * left past every point reached. The index of the next point and the arrived flag persist between
 * updates until a restart.
 */
#include "roads/path_follower.hpp"

#include <cmath>

#include "engine/game_object.hpp"
#include "engine/runtime.hpp"

namespace fl {

bool PathFollower::point(std::size_t i, Vec3& out) const {
    if (waypoints.empty()) {
        out = points[i];
        return true;
    }
    if (!waypoints[i]) return false;  // a waypoint that was never wired is skipped
    out = waypoints[i]->position();
    return true;
}

void PathFollower::update() {
    if (arrived_) return;
    const float dt = runtime().time().delta_time;
    // The negated tests also catch NaN.
    if (!(speed > 0) || !std::isfinite(speed) || !(dt > 0)) return;
    GameObject& o = object();
    Vec3 pos = o.position();
    const Vec3 start = pos;
    float budget = speed * dt;
    while (budget > 0 && next_ < count()) {
        Vec3 target;
        if (!point(next_, target)) {
            ++next_;
            continue;
        }
        const Vec3 to = target - pos;
        const float dist = to.length();
        // With a budget of 0.7 and a point 0.3 away, 0.4 goes on the next leg. Otherwise dist
        // exceeds a positive budget, so the division below cannot be by zero.
        if (dist <= budget) {
            pos = target;
            budget -= dist;
            ++next_;
        } else {
            pos += to * (budget / dist);
            budget = 0;
        }
    }
    if (next_ >= count()) arrived_ = true;
    o.set_position(pos);
    Vec3 moved = pos - start;
    moved.y = 0;
    if (face_travel && moved.length() > 1e-5f)
        o.set_rotation(Quat::look_rotation(moved.normalized()));
}

}  // namespace fl
