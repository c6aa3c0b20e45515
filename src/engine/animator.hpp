#pragma once
// State-machine animation reduced to what the game uses: named states, each a clip, entered
// by name; the animator can be switched off.
#include <map>
#include <string>

#include "engine/animation_clip.hpp"
#include "engine/behaviour.hpp"

namespace fl {

class Animator : public Behaviour {
  public:
    std::map<std::string, ClipPtr> states;
    std::string entry_state;  // played when the animator first runs, if set

    void add_state(const std::string& name, ClipPtr clip) { states[name] = std::move(clip); }
    bool play(const std::string& state);
    const std::string& current_state() const { return current_name_; }
    float state_time() const { return t_; }
    bool finished() const { return current_ && !current_->loop && t_ >= current_->length; }

    void start() override;
    void update() override;

  private:
    ClipPtr current_;
    std::string current_name_;
    float t_ = 0;
};

}  // namespace fl
