#pragma once
// The town's traffic: the cars that drive the city's roads, dressed with a body each where
// a window shows them (headless they stay bare boxes: their look changes nothing of how
// they drive).
namespace fl {

class CityLayout;
class GameObject;
class Runtime;

class CityTraffic {
  public:
    static GameObject* build(Runtime& rt, const CityLayout& city);
};

}  // namespace fl
