#pragma once
// What a level's drive is marked with, made from the city asset: the drop-off zone with its
// beam and ring, and the coins along the road from the pick-up to it.
namespace fl {

class CityLayout;
class GameObject;
class Runtime;

class LevelMarkers {
  public:
    // Each is made under `parent` and marked as made by its procedure ("DropZone", "Coins").
    static GameObject* drop_zone(Runtime& rt, GameObject* parent, const CityLayout& city,
                                 int level);
    // Null, with an error logged, when no road leads from the pick-up to the drop-off.
    static GameObject* coins(Runtime& rt, GameObject* parent, const CityLayout& city, int level);
};

}  // namespace fl
