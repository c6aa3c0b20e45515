#pragma once
// The city the levels are played in: its road network (the city asset) and the ten fares'
// places (the level asset), with start points and drop-off points snapped to the lanes.
//
// Level asset (JSON, metres on the ground plane x/z):
//   {"levels": [ {"n": 1,
//       "pickup":  {"at": [x, z], "toward": [x, z], "landmark": "bus_terminal",
//                   "landmark_pos": [x, z], "landmark_size": [w, h, d], "landmark_yaw": deg},
//       "dropoff": {"at": [x, z], "toward": [x, z], ...the same landmark fields} }, ... ten ]}
// "at" must lie on a street; "toward" is a point ahead that picks the lane's direction (the
// taxi faces it at the start; the drop-off lies on the lane the taxi arrives by). Without it
// a drop-off takes the side of the street the taxi reaches first.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.hpp"
#include "roads/road_network.hpp"

namespace fl {

class CityLayout {
  public:
    static constexpr int kLevels = 10;

    struct Landmark {
        std::string kind;  // "bus_terminal", "hospital", ...
        Vec3 position;     // centre of the footprint, on the ground
        Vec3 size;         // width, height, depth
        float yaw = 0;     // degrees; the front (+z) faces the road
    };
    struct Place {
        Vec3 position;  // on the lane
        Quat rotation;  // facing along the lane
        Vec3 kerb;      // unit vector from the lane towards the kerb (the car's right)
        Landmark landmark;
    };
    struct Level {
        int number = 0;
        Place pickup;   // the taxi's start point
        Place dropoff;  // centre of the drop-off zone
    };

    // Throws std::runtime_error naming the file and the fault.
    static CityLayout load(const std::string& city_path, const std::string& levels_path);
    // The game's own city, loaded once per run.
    static std::shared_ptr<const CityLayout> shared();

    const RoadNetwork& roads() const { return *roads_; }
    std::shared_ptr<const RoadNetwork> shared_roads() const { return roads_; }
    const std::array<Level, kLevels>& levels() const { return levels_; }
    const Level& level(int n) const { return levels_[static_cast<std::size_t>(n - 1)]; }

  private:
    std::shared_ptr<const RoadNetwork> roads_;
    std::array<Level, kLevels> levels_{};
};

}  // namespace fl
