#pragma once

#include <map>
#include <optional>

#include "engine/input.hpp"

union SDL_Event;

namespace fl::render {

/// Turns SDL events into the runtime's input model: the mouse as pointer and "Fire1",
/// fingers as touches, arrows/WASD/Space/Return/P/Escape as keys, and the accelerometer
/// (emulated with Q and E on a desktop) as tilt. Positions become pixels of the drawable,
/// origin bottom-left.
class InputFeeder {
  public:
    explicit InputFeeder(Input& input) : input_(input) {}

    /// Window and drawable sizes, for mapping window coordinates to pixels.
    void set_sizes(int window_w, int window_h, int drawable_w, int drawable_h);
    void handle(const SDL_Event& event);
    /// Hands this frame's touches and tilt to the input; call once before each frame.
    void before_frame(float dt);
    /// Ages the touches (began -> stationary, ended ones dropped); call after each frame.
    void after_frame();

    /// Real accelerometer reading in g, screen axes (from a sensor); overrides Q/E.
    void set_sensor_gravity(Vec3 g) { sensor_ = g; }

    /// Maps an SDL key code; nullopt for keys the game does not read.
    static std::optional<Key> map_key(int sdl_keycode);
    /// Window coordinates (top-left origin) to drawable pixels (bottom-left origin).
    Vec2 to_pixels(float window_x, float window_y) const;

    // Direct feeding for scripted input (drawable pixels, bottom-left origin).
    void pointer(Vec2 pixels);
    void mouse_button(bool down);
    void key(Key k, bool down) { input_.set_key(k, down); }

  private:
    Input& input_;
    int window_w_ = 1, window_h_ = 1, drawable_w_ = 1, drawable_h_ = 1;
    std::map<long long, Touch> touches_;
    int next_touch_id_ = 0;
    float tilt_ = 0;
    std::optional<Vec3> sensor_;
};

}  // namespace fl::render
