#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "engine/behaviour.hpp"
#include "engine/handle.hpp"
#include "engine/math.hpp"

class btVector3;

namespace fl {

class GameObject;
class RoadNetwork;

// Town traffic: cars that drive the lanes at their speed limits, keep their distance,
// stop for the taxi (or any driven vehicle) in front of them, wait their turn at
// junctions and turn at random (seeded). They are kinematic bodies moved along their
// lanes, cheap enough for dozens on a phone; the taxi collides with them.
//
// Put it on a scene object with the city's roads; the cars appear as its children
// ("TrafficCar") on its first frame and go with it when it is switched off.
class Traffic : public Behaviour {
  public:
    struct Car {
        Handle<GameObject> object;  // a car's object may be destroyed on its own
        int lane = -1;
        float s = 0.0f;           // metres along the lane
        float speed = 0.0f;       // m/s
        int next = -1;            // lane after this one, chosen on entering this one
        int prev = -1;            // lane before (its tail may still be there)
        bool cleared = false;     // may enter the junction ahead
        std::size_t segment = 0;  // of its lane's line, where it was last placed
    };

    std::shared_ptr<const RoadNetwork> roads;
    float density = 5.0f;  // cars per km of road lane
    int max_cars = 30;
    std::uint32_t seed = 1;
    float pace = 0.85f;  // share of the speed limit they drive at
    Vec3 car_size{1.8f, 1.5f, 4.4f};
    int car_layer = 0;

    const std::vector<Car>& cars() const { return cars_; }

    void start() override;
    void fixed_update() override;

  private:
    struct Obstacle {
        Vec3 position;
        float half_length;
    };
    // What the cars need to know of a road network that never changes: which connector
    // lanes cross, and a ground box round every lane. Worked out once per network and car
    // size, and shared by every level that drives it.
    struct LaneFacts {
        std::vector<std::vector<int>> conflict;  // per connector lane: lanes it crosses
        std::vector<int> conflict_index;         // lane -> row in conflict, -1 for road lanes
        std::vector<float> box;                  // per lane: min x, min z, max x, max z
    };
    static std::shared_ptr<const LaneFacts> facts_for(
        const std::shared_ptr<const RoadNetwork>& roads, Vec3 car_size);
    static LaneFacts build_facts(const RoadNetwork& roads, Vec3 car_size);

    void spawn();
    static bool footprints_touch(Vec3 car_size, const btVector3& pa, const btVector3& da,
                                 const btVector3& pb, const btVector3& db);
    bool conflicts(int a, int b) const;
    bool near_lane(int lane, const btVector3& p) const;
    void link(int car);
    void unlink(int car);
    bool junction_free(int connector, const Car& self) const;
    float free_gap(const Car& car, float look, const std::vector<Obstacle>& others) const;
    void choose_next(Car& car);
    void place(Car& car) const;

    std::vector<Car> cars_;
    std::mt19937 rng_;
    std::shared_ptr<const LaneFacts> facts_;
    // Cars by the lane they are on, the lane they go to next and the lane they came from,
    // so that a car looks only at its neighbours, however many cars the town has.
    std::vector<std::vector<int>> on_lane_, by_next_, by_prev_;
};

}  // namespace fl
