/*
 * Turns a planned route into steering, throttle and brake, one physics step at a time. drive_to()
 * or follow() must set a route first; update() then projects the car onto it, steers at a point
 * further along and takes the lowest of several speed caps as its target. progress_, the distance
 * covered along the route, ties these steps together. A car that stops moving backs off for a
 * while and then plans again to the same target.
 */
#include "vehicle/autopilot.hpp"

#include "roads/route_planner.hpp"

#include <algorithm>
#include <cmath>

namespace fl {

Autopilot::Autopilot(const RoadNetwork& roads, const Settings& settings)
    : roads_(&roads), settings_(settings) {}

// Also the way update() replans, so it clears progress and both timers: they belong to the route
// being replaced.
bool Autopilot::drive_to(const VehicleState& car, const btVector3& target) {
    target_ = target;
    progress_ = 0.0f;
    stuck_ = backing_ = 0.0f;
    route_ = RoutePlanner(*roads_).plan(car.position, car.forward, target);
    status_ = route_.found() ? Status::Driving : Status::Unreachable;
    return route_.found();
}

bool Autopilot::follow(const Route& route) {
    if (!route.found() || route.path().empty()) return false;
    route_ = route;
    // Keep the route's end as the target, so a later replan still heads for the same place.
    target_ = route.path().points().back();
    progress_ = 0.0f;
    stuck_ = backing_ = 0.0f;
    status_ = Status::Driving;
    return true;
}

void Autopilot::stop() {
    status_ = Status::Idle;
    stuck_ = backing_ = 0.0f;
    route_ = {};
    progress_ = 0.0f;
}

ControlInput Autopilot::hold() const {
    return {0.0f, 0.0f, 1.0f, true};
}

float Autopilot::speed_limit_ahead(float speed) const {
    const Polyline& path = route_.path();
    float limit = settings_.cruise_speed;
    const int lane = route_.lane_at(progress_);
    if (lane >= 0) limit = std::min(limit, roads_->lane(lane).speed_limit);
    // Bends ahead: the speed that keeps the sideways pull comfortable, and the braking
    // needed to get down to it by then.
    const float horizon = speed * speed / (2.0f * settings_.comfort_decel) + 10.0f;
    constexpr float kStep = 2.0f;
    constexpr float kSpan = 4.0f;
    // The horizon is the braking distance plus 10 m: at 15 m/s and 3.5 m/s^2 that is 225 / 7 + 10,
    // about 42 m.
    for (float d = 0.0f; d < horizon && progress_ + d + kSpan < path.length(); d += kStep) {
        const float s = progress_ + d;
        const btVector3 a = path.direction_at(s);
        const btVector3 b = path.direction_at(s + kSpan);
        // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN;
        // hence the clamp.
        const float turn = std::acos(std::clamp(a.dot(b), -1.0f, 1.0f));
        if (turn < 1e-3f) continue;
        // From v^2 / r with r = kSpan / turn. A turn of 0.3 rad over 4 m at 3 m/s^2 allows
        // sqrt(40), about 6.3 m/s; seen from 20 m before it, braking at 3.5 allows sqrt(40 + 140),
        // about 13.4.
        const float v_bend = std::sqrt(settings_.lateral_accel * kSpan / turn);
        const float v_here = std::sqrt(v_bend * v_bend + 2.0f * settings_.comfort_decel * d);
        limit = std::min(limit, v_here);
        if (lane >= 0) {
            const int lane_there = route_.lane_at(s);
            if (lane_there >= 0) {
                const float l = roads_->lane(lane_there).speed_limit;
                limit = std::min(limit, std::sqrt(l * l + 2.0f * settings_.comfort_decel * d));
            }
        }
    }
    return limit;
}

ControlInput Autopilot::update(const VehicleState& car, float gap_ahead, float dt) {
    if (status_ != Status::Driving) return hold();
    if (!std::isfinite(car.position.length()) || !std::isfinite(car.speed)) return hold();
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    if (backing_ > 0.0f) {
        // Brake held at a standstill reverses; the wheels turned the other way swing the
        // nose back towards the lane.
        backing_ -= dt;
        if (backing_ <= 0.0f && !drive_to(car, target_)) return hold();
        // The handbrake must stay off here, or the held brake would not reverse the car.
        return {-back_steer_, 0.0f, 1.0f, false};
    }

    const Polyline& path = route_.path();
    // Search only a window around the last progress, so a route that passes close to itself cannot
    // snap the car onto another stretch.
    auto proj = path.project(car.position, progress_ - 5.0f, progress_ + 30.0f);
    if (proj.distance > settings_.replan_distance) {
        // Pushed off the route (a crash, a wrong turn): find a new way from here.
        if (!drive_to(car, target_)) return hold();
        proj = route_.path().project(car.position, 0.0f, 30.0f);
    }
    progress_ = std::max(progress_, proj.s);
    const float left = remaining();
    const float v = car.speed;

    const float end_distance = (car.position - path.points().back()).length();
    // The car brakes as soon as it is this close, but counts as arrived only once it has almost
    // stopped.
    if (left < settings_.arrive_radius || end_distance < settings_.arrive_radius * 0.5f) {
        if (std::fabs(v) < 0.3f) status_ = Status::Arrived;
        target_speed_ = 0.0f;
        return hold();
    }

    // Pure pursuit towards a point a little way down the route.
    const float look = std::clamp(4.0f + 0.7f * std::fabs(v), 5.0f, 18.0f);
    // The look-ahead grows with speed: 5 m at rest, 11 m at 10 m/s, 18 m from 20 m/s up.
    const btVector3 aim = path.point_at(progress_ + look);
    btVector3 fwd(car.forward.x(), 0, car.forward.z());
    if (fwd.length2() < 1e-6f) fwd = btVector3(0, 0, 1);
    fwd.normalize();
    const btVector3 right(fwd.z(), 0, -fwd.x());
    btVector3 to_aim = aim - car.position;
    to_aim.setY(0);
    const float dist = std::max(to_aim.length(), 0.1f);
    const float sin_alpha = to_aim.dot(right) / dist;
    const float forward_part = to_aim.dot(fwd);
    // With the aim 10 m away and sin_alpha 0.5, this is atan(0.265), about 0.26 rad. At 14 m/s the
    // lock below is halved to 0.3 rad, so the steer output is about 0.86.
    float angle = std::atan(2.0f * settings_.wheelbase * sin_alpha / dist);
    if (forward_part < 0) angle = std::copysign(settings_.max_steer, sin_alpha);  // aim behind
    const float lock = settings_.max_steer / (1.0f + std::fabs(v) / settings_.steer_falloff);

    float want = speed_limit_ahead(std::max(v, 0.0f));
    // The fastest speed from which the car can still stop half a metre short of the end: 14.5 m
    // left allows about 9.9 m/s.
    want = std::min(want, std::sqrt(2.0f * settings_.comfort_decel * std::max(0.0f, left - 0.5f)));
    bool queued = false;  // waiting behind someone is not being stuck
    if (std::isfinite(gap_ahead)) {
        const float free = std::max(0.0f, gap_ahead - settings_.follow_gap);
        const float behind = std::sqrt(2.0f * settings_.comfort_decel * free);
        queued = behind < want + 0.5f;
        want = std::min(want, behind);
    }
    // Off the line (a wide bend, a shove): slow so the steering can catch up.
    want = std::min(want, std::max(3.0f, 12.0f - 2.0f * proj.distance));
    target_speed_ = want;

    ControlInput out;
    out.steer = std::clamp(angle / lock, -1.0f, 1.0f);
    // Counts only unbroken time: one step of movement, queueing or a low target speed starts it
    // again from zero.
    stuck_ = want > 1.5f && std::fabs(v) < 0.3f && !queued ? stuck_ + dt : 0.0f;
    if (stuck_ > settings_.stuck_time) {
        stuck_ = 0.0f;
        backing_ = settings_.back_off_time;
        // Remember the side being steered to; backing off uses the opposite lock from the next
        // step on.
        back_steer_ = out.steer >= 0 ? 1.0f : -1.0f;
        return hold();
    }
    const float err = want - v;
    if (want < 0.3f && std::fabs(v) < 0.5f) return {out.steer, 0.0f, 1.0f, true};
    // Throttle is full from 1.5 m/s too slow, the brake from about 3.3 m/s too fast. Up to 0.3 m/s
    // too fast the car coasts, so the pedals do not alternate around the target.
    if (err > 0.0f) {
        out.throttle = std::clamp(err * 0.6f + 0.1f, 0.0f, 1.0f);
    } else if (err < -0.3f) {
        out.brake = std::clamp(-err * 0.3f, 0.0f, 1.0f);
        out.handbrake = v < 1.0f;  // so the pedal never turns into reverse
    }
    return out;
}

}  // namespace fl
