#pragma once

#include <functional>
#include <string>
#include <vector>

#include "render/input_script.hpp"

namespace fl {
class Runtime;
}

namespace fl::render {

class InputFeeder;

/// Plays an InputScript into the runtime's input through the feeder: a click or key press
/// goes down in one frame and up in the next; "press NAME" clicks the middle of the topmost
/// UI element of that name on screen. Problems (an unknown key or object) are reported on stderr
/// and make the run fail, without stopping it.
class ScriptPlayer {
  public:
    ScriptPlayer(InputScript script, InputFeeder& feeder, Runtime& runtime)
        : script_(std::move(script)), feeder_(feeder), runtime_(runtime) {}

    /// Call before each frame, with the game time and frame number so far.
    void before_frame(double time, int frame);

    /// A screenshot the script asked for in this frame (empty if none); taken once.
    std::string take_screenshot();
    bool failed() const { return failed_; }
    bool finished() const { return script_.finished() && release_.empty(); }

  private:
    void apply(const InputScript::Action& a);
    void click(float x, float y);

    InputScript script_;
    InputFeeder& feeder_;
    Runtime& runtime_;
    std::vector<std::function<void()>> release_;
    std::string screenshot_;
    bool failed_ = false;
};

}  // namespace fl::render
