#pragma once
// What the player reads while driving: the taxi's speed, the metres left along the route, the
// coins of this level with a short "+20" on each one, and the corner map. Shown only while the
// route guidance is; hidden under the pause and completion panels.
#include <memory>

#include "engine/behaviour.hpp"

namespace fl {

class GameObject;
class MinimapView;
class RoadNetwork;
class Text;

class DrivingHud : public Behaviour {
  public:
    std::shared_ptr<const RoadNetwork> roads;  // the map's streets
    GameObject* root = nullptr;                // everything below is under it
    Text* speed = nullptr;
    Text* distance = nullptr;
    Text* coins = nullptr;
    Text* coin_pop = nullptr;
    MinimapView* map = nullptr;
    float pop_seconds = 1.0f;

    void start() override;
    void late_update() override;

    int level_coins() const { return coin_points_; }

  private:
    int count_at_start_ = 0;  // the collector's run-long count when the level began
    int coin_points_ = -1;
    float pop_left_ = 0.0f;
    int shown_speed_ = -1;
    int shown_metres_ = -1;
    float pop_base_y_ = 0.0f;
};

}  // namespace fl
