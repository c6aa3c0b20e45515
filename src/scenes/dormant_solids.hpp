#pragma once
// The city's small solid props (poles, benches, cones, trunks...) stay out of the physics
// world until the taxi comes near. The physics pays for every object it holds on every
// step, wherever it stands; a hundred props that wake a few at a time cost a step next to
// nothing. Looked at only when the taxi crosses into another cell of a coarse grid.
#include <climits>
#include <vector>

#include "engine/behaviour.hpp"
#include "engine/collider.hpp"
#include "engine/handle.hpp"

namespace fl {

class DormantSolids : public Behaviour {
  public:
    float cell = 6.0f;  // props less than a cell from the taxi are awake, none beyond two
    GameObject* target = nullptr;  // the car they wake for; the level's taxi when null

    // A static collider to keep asleep while the taxi is away: switched off from now on.
    void add(Collider* collider);
    int awake_count() const { return awake_; }

    void fixed_update() override;

  private:
    int cell_of(float v) const;
    struct Entry {
        Handle<Collider> collider;
        int x0, z0, x1, z1;  // cells its bounds reach
        bool awake = false;
    };
    std::vector<Entry> entries_;
    int at_x_ = INT_MIN, at_z_ = INT_MIN;
    int awake_ = 0;
};

}  // namespace fl
