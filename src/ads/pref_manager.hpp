#pragma once
#include "engine/behaviour.hpp"

namespace fl {

// Behind the "remove ads" button: turns banners, medium rectangles and interstitials off
// for good.
class PrefManager : public Behaviour {
  public:
    static PrefManager* _instance;
    // The registered one, else any live one in the loaded scenes (may be none).
    static PrefManager* Instance(class Runtime& rt);

    void awake() override;
    void on_disable() override;

    void RemoveAds();
};

}  // namespace fl
