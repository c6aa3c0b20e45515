/*
 * Moves a set of kinematic cars along the lanes of the road network. start seeds the generator,
 * fetches the precomputed lane facts and spawns the cars; after that each fixed_update takes the
 * cars in turn, claims the junction ahead, measures the free gap, adjusts the speed and places the
 * object. Later cars in a tick already see the earlier ones moved. The lists on_lane_, by_next_
 * and by_prev_ find cars by lane, so a linked car's lane, next and prev may change only between
 * unlink and link.
 */
#include "roads/traffic.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

#include "engine/box_collider.hpp"
#include "engine/game_object.hpp"
#include "engine/rigid_body.hpp"
#include "engine/runtime.hpp"
#include "roads/road_network.hpp"
#include "vehicle/vehicle_controller.hpp"

namespace fl {

namespace {
constexpr float kMinGap = 3.0f;  // bumper to bumper when queued
// Used to plan stops; fixed_update lets the speed fall at up to twice this rate.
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

// Both cars have the same size and only the ground plane counts. A margin of 0.3 m is added on
// every side.
bool Traffic::footprints_touch(Vec3 car_size, const btVector3& pa, const btVector3& da,
                               const btVector3& pb, const btVector3& db) {
    // Separating axes of two rectangles on the ground.
    const float hx = car_size.x * 0.5f + 0.3f, hz = car_size.z * 0.5f + 0.3f;
    const btVector3 fa(da.x(), 0, da.z()), fb(db.x(), 0, db.z());
    const btVector3 ra(fa.z(), 0, -fa.x()), rb(fb.z(), 0, -fb.x());
    btVector3 d = pb - pa;
    d.setY(0);
    // One axis with a gap proves the cars apart; they touch only if they overlap on all four. For
    // two cars in line, each with a half length of 2.5 m margin included, the gap opens at 5 m
    // between centres.
    for (const btVector3& axis : {fa, ra, fb, rb}) {
        const float ea = hx * std::fabs(ra.dot(axis)) + hz * std::fabs(fa.dot(axis));
        const float eb = hx * std::fabs(rb.dot(axis)) + hz * std::fabs(fb.dot(axis));
        if (std::fabs(d.dot(axis)) > ea + eb) return false;
    }
    return true;
}

void Traffic::start() {
    // Must come before spawn, which draws lanes, positions and turnings from this generator.
    rng_.seed(seed);
    if (!roads) return;
    facts_ = facts_for(roads, car_size);
    spawn();
}

std::shared_ptr<const Traffic::LaneFacts> Traffic::facts_for(
    const std::shared_ptr<const RoadNetwork>& roads, Vec3 car_size) {
    // Every level load starts a new town on the same network: finding the crossings
    // again each time cost more than the whole drive to the first junction.
    struct Entry {
        // A weak pointer, so the cache does not keep a network alive that nobody else uses. Its
        // entry is dropped on the next call.
        std::weak_ptr<const RoadNetwork> roads;
        Vec3 car_size;
        std::shared_ptr<const LaneFacts> facts;
    };
    static std::mutex m;
    static std::vector<Entry> cache;
    // Held while building too: a second caller for the same network waits and then finds the
    // entry, where it would otherwise do the work again.
    std::lock_guard<std::mutex> lock(m);
    std::erase_if(cache, [](const Entry& e) { return e.roads.expired(); });
    for (const Entry& e : cache)
        if (e.roads.lock() == roads && e.car_size == car_size) return e.facts;
    auto facts = std::make_shared<const LaneFacts>(build_facts(*roads, car_size));
    cache.push_back({roads, car_size, facts});
    return facts;
}

// Works out what depends only on the lanes and the car size: which connectors get in each other's
// way, and a ground box round each lane. conflict_index leads from a lane to its row in conflict,
// or is -1 for a road lane, while the rows themselves hold lane indices.
Traffic::LaneFacts Traffic::build_facts(const RoadNetwork& roads, Vec3 car_size) {
    LaneFacts f;
    const auto& lanes = roads.lanes();
    f.conflict_index.assign(lanes.size(), -1);
    std::vector<int> connectors;
    for (std::size_t i = 0; i < lanes.size(); ++i) {
        if (lanes[i].junction < 0) continue;
        f.conflict_index[i] = int(connectors.size());
        connectors.push_back(int(i));
    }
    f.conflict.assign(connectors.size(), {});
    // A car every metre along each connector, placed once.
    struct Poses {
        std::vector<btVector3> at, dir;
    };
    std::vector<Poses> poses(connectors.size());
    for (std::size_t a = 0; a < connectors.size(); ++a) {
        const Polyline& path = lanes[std::size_t(connectors[a])].path;
        for (float s = 0; s <= path.length(); s += 1.0f) {
            poses[a].at.push_back(path.point_at(s));
            poses[a].dir.push_back(path.direction_at(s));
        }
    }
    for (std::size_t a = 0; a < connectors.size(); ++a) {
        for (std::size_t b = a + 1; b < connectors.size(); ++b) {
            const auto& la = lanes[std::size_t(connectors[a])];
            const auto& lb = lanes[std::size_t(connectors[b])];
            // Only connectors of the same junction are compared, which spares most of the costly
            // pose tests.
            if (la.junction != lb.junction) continue;
            // Connectors that share their start or end lane conflict without any test of shapes.
            bool hit = la.prev == lb.prev || la.next == lb.next;
            // Cars somewhere on each would touch (footprints with a little margin).
            const Poses &pa = poses[a], &pb = poses[b];
            for (std::size_t i = 0; !hit && i < pa.at.size(); ++i)
                for (std::size_t j = 0; !hit && j < pb.at.size(); ++j)
                    hit = footprints_touch(car_size, pa.at[i], pa.dir[i], pb.at[j], pb.dir[j]);
            if (!hit) continue;
            // Entered on both sides, so it does not matter which of the two is asked about.
            f.conflict[a].push_back(connectors[b]);
            f.conflict[b].push_back(connectors[a]);
        }
    }
    f.box.reserve(lanes.size() * 4);
    for (const auto& lane : lanes) {
        // Order is min x, min z, max x, max z, as near_lane reads it. The extremes start inside
        // out, so the first point sets all four.
        float box[4] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                        std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
        for (const btVector3& p : lane.path.points()) {
            box[0] = std::min(box[0], p.x());
            box[1] = std::min(box[1], p.z());
            box[2] = std::max(box[2], p.x());
            box[3] = std::max(box[3], p.z());
        }
        f.box.insert(f.box.end(), box, box + 4);
    }
    return f;
}

// A lane conflicts with itself. A road lane has no row and conflicts with nothing else.
bool Traffic::conflicts(int a, int b) const {
    if (a == b) return true;
    const int row = facts_->conflict_index[std::size_t(a)];
    if (row < 0) return false;
    const auto& list = facts_->conflict[std::size_t(row)];
    return std::find(list.begin(), list.end(), b) != list.end();
}

bool Traffic::near_lane(int lane, const btVector3& p) const {
    // Only a point within catching reach of the lane's box can be caught by the lane; the
    // metre beyond keeps rounding from ever turning away what the projection would catch.
    const float* b = &facts_->box[std::size_t(lane) * 4];
    const float reach = kLaneCatch + 1.0f;
    // A cheap first test with a reach of 3.2 m. A yes does not mean the point is on the lane, so
    // callers still project it.
    return p.x() >= b[0] - reach && p.z() >= b[1] - reach && p.x() <= b[2] + reach &&
           p.z() <= b[3] + reach;
}

// Enters the car in the lists under its present lane, next and prev.
void Traffic::link(int i) {
    const Car& c = cars_[std::size_t(i)];
    on_lane_[std::size_t(c.lane)].push_back(i);
    if (c.next >= 0) by_next_[std::size_t(c.next)].push_back(i);
    if (c.prev >= 0) by_prev_[std::size_t(c.prev)].push_back(i);
}

// Looks in the lists named by the car's present fields, so it must run before any of them changes,
// or stale entries stay behind.
void Traffic::unlink(int i) {
    const Car& c = cars_[std::size_t(i)];
    auto drop = [i](std::vector<int>& list) { std::erase(list, i); };
    drop(on_lane_[std::size_t(c.lane)]);
    if (c.next >= 0) drop(by_next_[std::size_t(c.next)]);
    if (c.prev >= 0) drop(by_prev_[std::size_t(c.prev)]);
}

bool Traffic::junction_free(int connector, const Car& self) const {
    // A car holds the connector it is in, the one it is cleared to enter and the one its
    // tail is still in; the connector is free when none of those crosses it. Only cars
    // on, bound for or just out of the connector or a lane crossing it can hold one.
    auto busy = [&](int lane) {
        // Any other car on the lane blocks it. The car asking never blocks itself.
        for (int i : on_lane_[std::size_t(lane)])
            if (&cars_[std::size_t(i)] != &self) return true;
        // Being bound for the lane is not enough; only a car already cleared holds it.
        for (int i : by_next_[std::size_t(lane)]) {
            const Car& c = cars_[std::size_t(i)];
            if (&c != &self && c.cleared) return true;
        }
        // A car that has moved on still holds the connector until it is one car length into its
        // new lane.
        for (int i : by_prev_[std::size_t(lane)]) {
            const Car& c = cars_[std::size_t(i)];
            if (&c != &self && c.s < car_size.z) return true;
        }
        return false;
    };
    if (busy(connector)) return false;
    const int row = facts_->conflict_index[std::size_t(connector)];
    // Without a row the lane is no connector, and nothing else can cross it.
    if (row < 0) return true;
    for (int lane : facts_->conflict[std::size_t(row)])
        if (busy(lane)) return false;
    return true;
}

// Picks the following lane at random, each equally likely, or -1 where the lane leads nowhere. A
// car already in the lists must be unlinked first, as next changes.
void Traffic::choose_next(Car& car) {
    const auto& next = roads->lane(car.lane).next;
    if (next.empty()) {
        car.next = -1;
        return;
    }
    std::uniform_int_distribution<std::size_t> pick(0, next.size() - 1);
    car.next = next[pick(rng_)];
    // Clearance belongs to one connector, so a new choice has to be cleared afresh.
    car.cleared = false;
}

void Traffic::spawn() {
    const auto& lanes = roads->lanes();
    float total = 0.0f;
    std::vector<int> road_lanes;
    for (std::size_t i = 0; i < lanes.size(); ++i) {
        // Cars start on road lanes only. The 20 m minimum also keeps the range for the start
        // position valid: on the shortest lane it is 5 to 10 m.
        if (lanes[i].road < 0 || lanes[i].path.length() < 20.0f) continue;
        road_lanes.push_back(int(i));
        total += lanes[i].path.length();
    }
    if (road_lanes.empty()) return;
    // density is cars per kilometre of usable lane: 5000 m at 4 gives 20, unless max_cars is
    // lower.
    const int want =
        std::min(max_cars, int(std::lround(total / 1000.0f * std::max(0.0f, density))));
    std::uniform_int_distribution<std::size_t> which(0, road_lanes.size() - 1);
    // Twenty tries per wanted car bound the loop, so a crowded network ends up with fewer cars and
    // does not hang.
    for (int tries = 0; int(cars_.size()) < want && tries < want * 20; ++tries) {
        const int lane = road_lanes[which(rng_)];
        const float len = lanes[std::size_t(lane)].path.length();
        std::uniform_real_distribution<float> along(5.0f, len - 10.0f);
        const float s = along(rng_);
        bool room = true;
        // Centres on the same lane keep a car length plus 8 m between them.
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
        // The car is put in place by code, not pushed by forces.
        body->set_kinematic(true);
        car.object = o;
        // Comes before place, which may look onto the next lane for the heading.
        choose_next(car);
        place(car);
        cars_.push_back(car);
    }
    // The lists hold indices into cars_ and are filled once all cars are in it.
    on_lane_.assign(lanes.size(), {});
    by_next_.assign(lanes.size(), {});
    by_prev_.assign(lanes.size(), {});
    for (std::size_t i = 0; i < cars_.size(); ++i) link(int(i));
}

void Traffic::place(Car& car) const {
    const auto& path = roads->lane(car.lane).path;
    // car.segment is updated as the hint for the next tick. The two lookups below use a copy, so
    // that they do not drag it away from the car.
    const btVector3 p = path.point_at(car.s, car.segment);
    // Heading from a short chord: smooth through the corners of the lane line.
    std::size_t near = car.segment;
    const btVector3 behind = path.point_at(car.s - 1.5f, near);
    near = car.segment;
    // Near the lane's end the front point lies on the next lane: at 49 m of 50 it is 0.5 m into
    // it. The car thus begins to turn before it changes lanes.
    btVector3 ahead = car.s + 1.5f <= path.length() || car.next < 0
                          ? path.point_at(car.s + 1.5f, near)
                          : roads->lane(car.next).path.point_at(car.s + 1.5f - path.length());
    btVector3 dir = ahead - behind;
    dir.setY(0);
    // If the two points fall together there is no direction to normalise, so the lane's own
    // tangent is used.
    if (dir.length2() < 1e-6f) dir = path.direction_at(car.s);
    car.object->set_position(to_vec(p));
    car.object->set_rotation(Quat::look_rotation(to_vec(dir.normalized())));
}

// Returns the free distance from this car's front bumper, or infinity with nothing ahead. `look`
// limits how far the next lane is searched for driven vehicles.
float Traffic::free_gap(const Car& car, float look, const std::vector<Obstacle>& others) const {
    const auto& lane = roads->lane(car.lane);
    const float len = lane.path.length();
    float gap = std::numeric_limits<float>::infinity();
    // Cars on this lane and the next one.
    auto ahead = [&](int on) {
        for (int i : on_lane_[std::size_t(on)]) {
            const Car& c = cars_[std::size_t(i)];
            if (&c == &car) continue;
            float d = std::numeric_limits<float>::infinity();
            // A car behind on the same lane matches neither case and stays at infinity. One at 3 m
            // on the next lane, seen from 45 m of 50, is 8 m away.
            if (c.lane == car.lane && c.s > car.s)
                d = c.s - car.s;
            else if (c.lane == car.next)
                d = len - car.s + c.s;
            // Both cars have the same size, so half a length at each end makes one whole length.
            gap = std::min(gap, d - car_size.z);
        }
    };
    ahead(car.lane);
    // A lane that leads onto itself has been scanned already.
    if (car.next >= 0 && car.next != car.lane) ahead(car.next);
    // Driven vehicles (the taxi) within the lane ahead.
    for (const Obstacle& o : others) {
        const btVector3 p = bt(o.position);
        float d = std::numeric_limits<float>::infinity();
        bool caught = false;
        if (near_lane(car.lane, p)) {
            // The search begins at the car's own position, so a vehicle behind projects onto that
            // very point and is ruled out by the test on s.
            const auto here = lane.path.project(p, car.s, len);
            if (here.distance < kLaneCatch && here.s > car.s) {
                d = here.s - car.s;
                caught = true;
            }
        }
        if (!caught && car.next >= 0 && near_lane(car.next, p)) {
            const auto& nl = roads->lane(car.next).path;
            const auto there = nl.project(p, 0.0f, std::min(nl.length(), look));
            // Only the part of the next lane within `look` is searched.
            if (there.distance < kLaneCatch) d = len - car.s + there.s;
        }
        // Driven vehicles have a length of their own, so half of each is taken off. Infinity stays
        // infinity.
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
    // Gathered once per tick for all cars. active() can list vehicles of other runtimes, which
    // must not hold up this traffic.
    for (VehicleController* v : VehicleController::active())
        if (&v->runtime() == &runtime() && !v->object().destroyed())
            others.push_back({v->object().position(), 2.4f});

    for (std::size_t i = 0; i < cars_.size(); ++i) {
        Car& car = cars_[i];
        if (car.lane >= 0 && !car.object) {
            // Destroyed on its own: it leaves the road, the others drive on.
            unlink(int(i));
            // Set after unlink, which still needs the lane. The entry stays in cars_, since
            // removing it would shift the indices held in the lists.
            car.lane = -1;
        }
        if (car.lane < 0) continue;
        const auto& lane = roads->lane(car.lane);
        const float len = lane.path.length();
        // Braking distance plus 6 m: about 25 m at 13.9 m/s. The fixed part keeps a waiting car
        // asking, as it comes to rest some 3.5 m before the lane's end, where the braking term is
        // zero.
        const float stopping = car.speed * car.speed / (2.0f * kBrake) + 6.0f;
        // Cars are handled one after another, so a clearance given here is seen by the next car in
        // the same tick and two crossing cars are not both let in.
        if (car.next >= 0 && !car.cleared && roads->lane(car.next).junction >= 0 &&
            len - car.s < stopping && junction_free(car.next, car))
            car.cleared = true;
        const float gap = free_gap(car, stopping + 10.0f, others);
        // pace scales the limit on road lanes only; connectors keep theirs.
        const float limit = lane.speed_limit * (lane.junction >= 0 ? 1.0f : pace);
        // The speed from which kBrake can still stop within the gap less kMinGap. A gap of 13 m
        // leaves 10 m and allows 10 m/s; at 3 m or less it is 0.
        const float safe = std::sqrt(2.0f * kBrake * std::max(0.0f, gap - kMinGap));
        const float target = std::min(limit, safe);
        // With a tick of 0.02 s the speed rises by at most 0.044 m/s and falls by at most 0.2.
        car.speed += std::clamp(target - car.speed, -2.0f * kBrake * dt, kAccel * dt);
        car.speed = std::max(0.0f, car.speed);
        if (gap < 0.5f) car.speed = 0.0f;  // never into the one ahead
        // The step is also held to the gap less half a metre, for when braking alone would come
        // too late.
        float step = std::min(car.speed * dt, std::max(0.0f, gap - 0.5f));
        car.s += step;
        if (car.s > roads->lane(car.lane).path.length() && car.next >= 0) {
            unlink(int(i));
            // A loop because one step can run past more than one short lane. What is left of s
            // carries over, so no distance is lost.
            while (car.s > roads->lane(car.lane).path.length() && car.next >= 0) {
                car.s -= roads->lane(car.lane).path.length();
                // Keeps hold of the lane just left, by which junction_free knows that the tail is
                // still in it.
                car.prev = car.lane;
                car.lane = car.next;
                choose_next(car);
            }
            link(int(i));
        }
        place(car);
    }
}

}  // namespace fl
