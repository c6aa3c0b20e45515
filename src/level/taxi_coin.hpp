#pragma once
// Collects the coins the taxi drives through: sound, a one-second effect and the coin score.
#include "engine/behaviour.hpp"

namespace fl {

class AudioSource;
class GameObject;
class Text;

class TaxiCoin : public Behaviour {
  public:
    static int count;
    static constexpr int kCoinPoints = 20;

    AudioSource* collectsound = nullptr;
    GameObject* Particles = nullptr;
    Text* score = nullptr;  // set in the scene, never written

    void ParticlesOFF();
    // What a trigger entry does with the object it met.
    void collect(GameObject& other);

    void on_trigger_enter(Collider& other) override;
    void on_disable() override;
};

}  // namespace fl
