#pragma once
#include "engine/behaviour.hpp"
#include "engine/math.hpp"

namespace fl {

// Where the city goes on beyond the streets one can drive: outer blocks, hills and a bay,
// drawn by the window alone. Nothing of it is an object or a collider, so a run without a
// window builds none of it and the physics never meets it.
class Outskirts : public Behaviour {
  public:
    // The street grid on the ground plane (x, z).
    Vec2 streets_min, streets_max;
    // The drawn ground the city lays itself; the outskirts' ground starts at its edge.
    Vec2 ground_min, ground_max;
    // How far beyond the streets the ground can still be driven on: kept open and flat.
    float open_band = 100;
    unsigned seed = 1;
};

}  // namespace fl
