#pragma once
// The taxi's horn: the H key or the on-screen button while the player drives.
#include "engine/behaviour.hpp"

namespace fl {

class AudioSource;

class TaxiHorn : public Behaviour {
  public:
    AudioSource* sound = nullptr;

    // The button's handler; sounds only while the player drives.
    void honk();
    void update() override;

    int honks() const { return honks_; }

  private:
    int honks_ = 0;
};

}  // namespace fl
