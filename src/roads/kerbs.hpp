#pragma once
// The kerbs of the city's streets: a low stone edge round the paved surface (the roads and
// the asphalt squares of their junctions), laid as boxes on the ground. A car feels a kerb
// as a step its wheels climb, never as a wall; the lanes keep well clear of them.
#include <LinearMath/btVector3.h>

#include <vector>

namespace fl {

class RoadNetwork;

class Kerbs {
  public:
    static constexpr float kWidth = 0.35f;
    static constexpr float kHeight = 0.12f;

    struct Piece {
        btVector3 centre{0, 0, 0};  // of the box; its bottom is on the ground
        btVector3 size{0, 0, 0};    // across, up, along
        float yaw = 0.0f;           // radians about y; 0 runs the piece along +z
    };

    // Half the edge of a junction's asphalt square (axis-aligned, centred on the junction).
    static float square_half(const RoadNetwork& roads, int junction);
    // Both edges of every road, stopping short of the junctions, and the sides of each
    // junction's square that no road leaves through.
    static std::vector<Piece> lay(const RoadNetwork& roads);
};

}  // namespace fl
