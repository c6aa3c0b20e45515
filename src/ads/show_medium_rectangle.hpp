#pragma once
#include "engine/behaviour.hpp"

namespace fl {

class AdsManager;

// On a panel: the preloaded medium rectangle while the panel shows.
class ShowMediumRectangle : public Behaviour {
  public:
    AdsManager* AdsPosition = nullptr;  // wired, not read

    void on_enable() override;
    void on_disable() override;
};

}  // namespace fl
