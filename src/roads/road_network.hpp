#pragma once

#include "roads/polyline.hpp"

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

namespace fl {

// The city's drivable roads as a directed graph of lanes, built from the city asset.
//
// City format (JSON, metres, y up, ground plane x/z; right-hand traffic):
//   {
//     "junctions": [ {"id": "a", "pos": [x, z], "y": 0} ],          // "y" optional
//     "roads": [ {"id": "main", "from": "a", "to": "b",
//                 "via": [[x, z], ...],     // optional bend points
//                 "lanes": 1,               // per direction, default 1
//                 "lane_width": 3.5,        // default 3.5
//                 "speed_limit": 50,        // km/h, default 50
//                 "oneway": false} ],       // lanes only from -> to
//     "buildings": [ {"pos": [x, z], "size": [w, h, d], "yaw": 0} ]  // optional, degrees
//   }
// Every road runs between two junctions; a junction with one road is a dead end where
// lanes turn back, a junction with several roads gets a connector lane from every
// incoming lane to every outgoing lane of the other roads.
class RoadNetwork {
  public:
    struct Lane {
        int road = -1;      // index into roads(); -1 for a junction connector
        int junction = -1;  // connector's junction; -1 for road lanes
        int index = 0;      // 0 is the lane nearest the centre line
        Polyline path;
        std::vector<int> next;
        std::vector<int> prev;
        float width = 3.5f;
        float speed_limit = 13.9f;  // m/s
    };
    struct Road {
        std::string id;
        int from = -1;
        int to = -1;
        Polyline centre;
        int lanes = 1;
        float lane_width = 3.5f;
        bool oneway = false;
        float half_width() const { return (oneway ? lanes * 0.5f : lanes) * lane_width; }
    };
    struct Junction {
        std::string id;
        btVector3 position{0, 0, 0};
        float radius = 0.0f;  // road lanes stop this far from the centre
        std::vector<int> roads;
    };
    struct Building {
        btVector3 position{0, 0, 0};  // centre of the footprint, on the ground
        btVector3 size{10, 10, 10};   // width (x), height (y), depth (z)
        float yaw = 0.0f;             // radians
    };
    // A point on a lane: the answer of the nearest-point queries.
    struct LanePoint {
        int lane = -1;
        float s = 0.0f;
        btVector3 position{0, 0, 0};
        float distance = 0.0f;  // from the query point
        bool valid() const { return lane >= 0; }
    };

    RoadNetwork() = default;
    // Throws std::runtime_error naming the faulty road or junction.
    static RoadNetwork from_json(const nlohmann::json& city);
    static RoadNetwork load(const std::string& path);

    const std::vector<Lane>& lanes() const { return lanes_; }
    const std::vector<Road>& roads() const { return roads_; }
    const std::vector<Junction>& junctions() const { return junctions_; }
    const std::vector<Building>& buildings() const { return buildings_; }
    const Lane& lane(int i) const { return lanes_[std::size_t(i)]; }

    // Nearest point on any lane; invalid only for an empty network.
    LanePoint nearest(const btVector3& p) const;
    // Nearest point on a lane running roughly along `heading` (within ~60 degrees) when
    // one lies within a lane width or so of the nearest lane; otherwise the nearest.
    LanePoint nearest(const btVector3& p, const btVector3& heading) const;
    // Horizontal distance from p to the paved surface (0 on it).
    float distance_off_road(const btVector3& p) const;

  private:
    void build_lanes();
    void connect_junction(int j);

    std::vector<Road> roads_;
    std::vector<Junction> junctions_;
    std::vector<Building> buildings_;
    std::vector<Lane> lanes_;
    std::vector<float> road_speed_;  // m/s, per road
    // Road lanes of road r: forward ones (from -> to) then backward ones.
    std::vector<std::vector<int>> road_forward_;
    std::vector<std::vector<int>> road_backward_;
};

}  // namespace fl
