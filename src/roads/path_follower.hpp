#pragma once

#include <vector>

#include "engine/behaviour.hpp"
#include "engine/math.hpp"

namespace fl {

class GameObject;

// Walks its object along waypoints at a steady speed (game time), turned to face where
// it is going, and stops on the last one. Created switched off: a scene script enables
// it when the walk should begin.
class PathFollower : public Behaviour {
  public:
    PathFollower() { set_enabled(false); }

    // Scene objects marking the way (read as they are when reached, so they may move);
    // used when set, otherwise the fixed `points`.
    std::vector<GameObject*> waypoints;
    std::vector<Vec3> points;
    float speed = 1.4f;  // m/s, a walking pace
    bool face_travel = true;

    bool arrived() const { return arrived_; }
    std::size_t next_index() const { return next_; }
    // Back to the first waypoint (the object stays where it is until the next update).
    void restart() { next_ = 0, arrived_ = false; }

    void update() override;

  private:
    std::size_t count() const { return waypoints.empty() ? points.size() : waypoints.size(); }
    bool point(std::size_t i, Vec3& out) const;

    std::size_t next_ = 0;
    bool arrived_ = false;
};

}  // namespace fl
