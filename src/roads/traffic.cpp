#include "roads/traffic.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/box_collider.hpp"
#include "engine/game_object.hpp"
#include "engine/rigid_body.hpp"
#include "engine/runtime.hpp"
#include "roads/road_network.hpp"
#include "vehicle/vehicle_controller.hpp"

namespace fl {

namespace {
constexpr float kMinGap = 3.0f;  // bumper to bumper when queued
constexpr float kBrake = 5.0f;   // m/s^2 planned
constexpr float kAccel = 2.2f;
constexpr float kLaneCatch = 2.2f;  // sideways reach at which something is "in the lane"

Vec3 to_vec(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}

btVector3 bt(Vec3 v) {
    return {v.x, v.y, v.z};
}
}  // namespace

bool Traffic::footprints_touch(const btVector3& pa, const btVector3& da, const btVector3& pb,
                               const btVector3& db) const {
    // Separating axes of two rectangles on the ground.
    const float hx = car_size.x * 0.5f + 0.3f, hz = car_size.z * 0.5f + 0.3f;
    const btVector3 fa(da.x(), 0, da.z()), fb(db.x(), 0, db.z());
    const btVector3 ra(fa.z(), 0, -fa.x()), rb(fb.z(), 0, -fb.x());
    btVector3 d = pb - pa;
    d.setY(0);
    for (const btVector3& axis : {fa, ra, fb, rb}) {
        const float ea = hx * std::fabs(ra.dot(axis)) + hz * std::fabs(fa.dot(axis));
        const float eb = hx * std::fabs(rb.dot(axis)) + hz * std::fabs(fb.dot(axis));
        if (std::fabs(d.dot(axis)) > ea + eb) return false;
    }
    return true;
}

void Traffic::start() {
    rng_.seed(seed);
    if (!roads) return;
    build_conflicts();
    spawn();
}

void Traffic::build_conflicts() {
    const auto& lanes = roads->lanes();
    conflict_index_.assign(lanes.size(), -1);
    std::vector<int> connectors;
    for (std::size_t i = 0; i < lanes.size(); ++i) {
        if (lanes[i].junction < 0) continue;
        conflict_index_[i] = int(connectors.size());
        connectors.push_back(int(i));
    }
    conflict_.assign(connectors.size(), {});
    for (std::size_t a = 0; a < connectors.size(); ++a) {
        for (std::size_t b = a + 1; b < connectors.size(); ++b) {
            const auto& la = lanes[std::size_t(connectors[a])];
            const auto& lb = lanes[std::size_t(connectors[b])];
            if (la.junction != lb.junction) continue;
            bool hit = la.prev == lb.prev || la.next == lb.next;
            // Cars somewhere on each would touch (footprints with a little margin).
            for (float sa = 0; !hit && sa <= la.path.length(); sa += 1.0f)
                for (float sb = 0; !hit && sb <= lb.path.length(); sb += 1.0f)
                    hit = footprints_touch(la.path.point_at(sa), la.path.direction_at(sa),
                                           lb.path.point_at(sb), lb.path.direction_at(sb));
            if (!hit) continue;
            conflict_[a].push_back(connectors[b]);
            conflict_[b].push_back(connectors[a]);
        }
    }
}

bool Traffic::conflicts(int a, int b) const {
    if (a == b) return true;
    const int row = conflict_index_[std::size_t(a)];
    if (row < 0) return false;
    const auto& list = conflict_[std::size_t(row)];
    return std::find(list.begin(), list.end(), b) != list.end();
}

bool Traffic::junction_free(int connector, const Car& self) const {
    for (const Car& c : cars_) {
        if (&c == &self) continue;
        // In the junction, cleared to enter it, or with its tail still in it.
        const int held[3] = {
            roads->lane(c.lane).junction >= 0 ? c.lane : -1, c.cleared ? c.next : -1,
            c.prev >= 0 && c.s < car_size.z && roads->lane(c.prev).junction >= 0 ? c.prev : -1};
        for (int h : held)
            if (h >= 0 && conflicts(connector, h)) return false;
    }
    return true;
}

void Traffic::choose_next(Car& car) {
    const auto& next = roads->lane(car.lane).next;
    if (next.empty()) {
        car.next = -1;
        return;
    }
    std::uniform_int_distribution<std::size_t> pick(0, next.size() - 1);
    car.next = next[pick(rng_)];
    car.cleared = false;
}

void Traffic::spawn() {
    const auto& lanes = roads->lanes();
    float total = 0.0f;
    std::vector<int> road_lanes;
    for (std::size_t i = 0; i < lanes.size(); ++i) {
        if (lanes[i].road < 0 || lanes[i].path.length() < 20.0f) continue;
        road_lanes.push_back(int(i));
        total += lanes[i].path.length();
    }
    if (road_lanes.empty()) return;
    const int want =
        std::min(max_cars, int(std::lround(total / 1000.0f * std::max(0.0f, density))));
    std::uniform_int_distribution<std::size_t> which(0, road_lanes.size() - 1);
    for (int tries = 0; int(cars_.size()) < want && tries < want * 20; ++tries) {
        const int lane = road_lanes[which(rng_)];
        const float len = lanes[std::size_t(lane)].path.length();
        std::uniform_real_distribution<float> along(5.0f, len - 10.0f);
        const float s = along(rng_);
        bool room = true;
        for (const Car& c : cars_)
            if (c.lane == lane && std::fabs(c.s - s) < car_size.z + 8.0f) room = false;
        if (!room) continue;
        Car car;
        car.lane = lane;
        car.s = s;
        GameObject* o = runtime().create("TrafficCar", &object());
        o->layer = car_layer;
        auto* box = o->add<BoxCollider>();
        box->size = car_size;
        box->center = {0, car_size.y * 0.5f, 0};
        auto* body = o->add<RigidBody>();
        body->mass = 1200.0f;
        body->set_kinematic(true);
        car.object = o;
        choose_next(car);
        place(car);
        cars_.push_back(car);
    }
}

void Traffic::place(Car& car) const {
    const auto& path = roads->lane(car.lane).path;
    const btVector3 p = path.point_at(car.s);
    // Heading from a short chord: smooth through the corners of the lane line.
    btVector3 ahead = car.s + 1.5f <= path.length() || car.next < 0
                          ? path.point_at(car.s + 1.5f)
                          : roads->lane(car.next).path.point_at(car.s + 1.5f - path.length());
    btVector3 dir = ahead - path.point_at(car.s - 1.5f);
    dir.setY(0);
    if (dir.length2() < 1e-6f) dir = path.direction_at(car.s);
    car.object->set_position(to_vec(p));
    car.object->set_rotation(Quat::look_rotation(to_vec(dir.normalized())));
}

float Traffic::free_gap(const Car& car, float look, const std::vector<Obstacle>& others) const {
    const auto& lane = roads->lane(car.lane);
    const float len = lane.path.length();
    float gap = std::numeric_limits<float>::infinity();
    // Cars on this lane and the next one.
    for (const Car& c : cars_) {
        if (&c == &car) continue;
        float d = std::numeric_limits<float>::infinity();
        if (c.lane == car.lane && c.s > car.s)
            d = c.s - car.s;
        else if (c.lane == car.next)
            d = len - car.s + c.s;
        gap = std::min(gap, d - car_size.z);
    }
    // Driven vehicles (the taxi) within the lane ahead.
    for (const Obstacle& o : others) {
        const btVector3 p = bt(o.position);
        float d = std::numeric_limits<float>::infinity();
        const auto here = lane.path.project(p, car.s, len);
        if (here.distance < kLaneCatch && here.s > car.s) {
            d = here.s - car.s;
        } else if (car.next >= 0) {
            const auto& nl = roads->lane(car.next).path;
            const auto there = nl.project(p, 0.0f, std::min(nl.length(), look));
            if (there.distance < kLaneCatch) d = len - car.s + there.s;
        }
        gap = std::min(gap, d - car_size.z * 0.5f - o.half_length);
    }
    // Waiting at the line for a junction that is busy.
    if (car.next >= 0 && roads->lane(car.next).junction >= 0 && !car.cleared)
        gap = std::min(gap, len - car.s - 0.5f);
    return gap;
}

void Traffic::fixed_update() {
    if (!roads || cars_.empty()) return;
    const float dt = runtime().time().fixed_delta_time;
    std::vector<Obstacle> others;
    for (VehicleController* v : VehicleController::active())
        if (&v->runtime() == &runtime() && !v->object().destroyed())
            others.push_back({v->object().position(), 2.4f});

    for (Car& car : cars_) {
        if (car.lane < 0) continue;
        const auto& lane = roads->lane(car.lane);
        const float len = lane.path.length();
        const float stopping = car.speed * car.speed / (2.0f * kBrake) + 6.0f;
        if (car.next >= 0 && !car.cleared && roads->lane(car.next).junction >= 0 &&
            len - car.s < stopping && junction_free(car.next, car))
            car.cleared = true;
        const float gap = free_gap(car, stopping + 10.0f, others);
        const float limit = lane.speed_limit * (lane.junction >= 0 ? 1.0f : pace);
        const float safe = std::sqrt(2.0f * kBrake * std::max(0.0f, gap - kMinGap));
        const float target = std::min(limit, safe);
        car.speed += std::clamp(target - car.speed, -2.0f * kBrake * dt, kAccel * dt);
        car.speed = std::max(0.0f, car.speed);
        if (gap < 0.5f) car.speed = 0.0f;  // never into the one ahead
        float step = std::min(car.speed * dt, std::max(0.0f, gap - 0.5f));
        car.s += step;
        while (car.s > roads->lane(car.lane).path.length() && car.next >= 0) {
            car.s -= roads->lane(car.lane).path.length();
            car.prev = car.lane;
            car.lane = car.next;
            choose_next(car);
        }
        place(car);
    }
}

}  // namespace fl
