#pragma once

#include "roads/road_network.hpp"
#include "roads/route.hpp"

namespace fl {

// A* over the lane graph. Start and target are snapped to their nearest lane points, so
// a target beside the road is reached at the kerb nearest to it.
class RoutePlanner {
  public:
    explicit RoutePlanner(const RoadNetwork& roads) : roads_(&roads) {}

    // `heading` picks the lane running the way the vehicle faces. Turning back at a dead
    // end costs `u_turn_penalty` metres extra (a taxi needs room to turn).
    Route plan(const btVector3& from, const btVector3& heading, const btVector3& to) const;
    Route plan(const RoadNetwork::LanePoint& start, const RoadNetwork::LanePoint& goal) const;

    float u_turn_penalty = 150.0f;

  private:
    const RoadNetwork* roads_;
};

}  // namespace fl
