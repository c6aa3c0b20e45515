#pragma once
// "Hold to fast-forward" over a level's opening scene (up to the mission panel) and its closing
// scene (from the drop-off to the completion panel), offered only from the second viewing on.
// Held, the game runs six times faster, so every step of the scene still happens in order.
//
// The level controller owns the time scale (pause, resume, restart, its first frame): this only
// ever changes a scale of 1 to 6, never writes one of 0, and on release puts back 1 only where
// the 6 is still its own. Viewings are kept under "SceneSeen" + level + "Open" / "Close".
#include <string>

#include "engine/behaviour.hpp"
#include "engine/handle.hpp"

namespace fl {

class Button;
class GameObject;

class SceneFastForward : public Behaviour {
  public:
    static constexpr float kScale = 6.0f;
    static std::string seen_key(int level, bool closing);

    Button* control = nullptr;  // shown while offered; held down to hurry
    // Whether viewings are written to the store. Runs without a window (the bots, tools)
    // read them but leave them, so their stored values and event lines stay as they were.
    bool remember_viewings = true;
    // Set: a run without a window turns remember_viewings off as the control wakes.
    bool remember_only_with_window = false;

    void awake() override;
    void late_update() override;
    void on_disable() override;

    enum class Phase { Waiting, Opening, Driving, Closing, Done };
    Phase phase() const { return phase_; }
    bool offered() const { return offered_; }
    bool hurrying() const { return hurrying_; }

  private:
    void begin(Phase p, bool closing);
    void finish(bool closing);
    void release();

    Phase phase_ = Phase::Waiting;
    int level_ = 0;
    bool offered_ = false;
    bool hurrying_ = false;  // the time scale's 6 is ours
    Handle<GameObject> zone_;
};

}  // namespace fl
