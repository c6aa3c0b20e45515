#pragma once
#include "engine/behaviour.hpp"

namespace fl {

// On a panel: every showing of the panel asks for an interstitial.
class Show_Panel_InterstitialAd : public Behaviour {
  public:
    void on_enable() override;
};

}  // namespace fl
