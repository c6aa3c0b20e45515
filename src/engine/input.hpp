#pragma once
// The input of one frame, fed by the window (or by tests and the bot) before the frame runs.
#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/math.hpp"

namespace fl {

enum class Key {
    Escape,  // the back key
    Left,
    Right,
    Up,
    Down,
    W,
    A,
    S,
    D,
    P,
    Q,
    E,
    Space,
    Return,
    LeftAlt,
    LeftControl,
    H,   // the horn
    F5,  // a designer's reload
    Count
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int id = 0;
    Vec2 position;  // screen pixels, origin bottom-left
    Vec2 delta;
    TouchPhase phase = TouchPhase::Began;
};

class Input {
  public:
    // Feeding.
    void set_key(Key k, bool down);
    void set_pointer(Vec2 pos);
    void set_mouse_button(int button, bool down);
    void add_scroll(float amount) { scroll_ += amount; }
    void set_touches(std::vector<Touch> touches) { touches_ = std::move(touches); }
    void set_accelerometer(Vec3 a) { accel_ = a; }
    // Clears what lasts one frame; the runtime calls it at the end of every frame.
    void end_frame();
    // Until the end of this frame the game reads no keys, buttons, touches or tilt: something
    // above the game (a full-screen ad) has taken them.
    void block_for_frame() { blocked_ = true; }
    bool blocked() const { return blocked_; }

    // Reading.
    bool key(Key k) const { return !blocked_ && held_[idx(k)]; }
    bool key_down(Key k) const { return !blocked_ && down_[idx(k)]; }
    bool key_up(Key k) const { return !blocked_ && up_[idx(k)]; }
    Vec2 pointer() const { return pointer_; }
    bool mouse_button(int b) const { return !blocked_ && b >= 0 && b < 3 && mouse_held_[b]; }
    bool mouse_button_down(int b) const { return !blocked_ && b >= 0 && b < 3 && mouse_down_[b]; }
    bool mouse_button_up(int b) const { return !blocked_ && b >= 0 && b < 3 && mouse_up_[b]; }
    // "Fire1" is the primary mouse button (or a first touch).
    bool button(std::string_view name) const;
    // Whether the button went down in this frame (a press, not the held state).
    bool button_down(std::string_view name) const;
    // "Horizontal", "Vertical" (keys), "Mouse X", "Mouse Y", "Mouse ScrollWheel". While a
    // finger is down, "Mouse X" and "Mouse Y" follow the first finger.
    float axis(std::string_view name) const;
    void set_axis_override(const std::string& name, float v) { axis_override_[name] = v; }
    const std::vector<Touch>& touches() const { return blocked_ ? no_touches_ : touches_; }
    int touch_count() const { return static_cast<int>(touches().size()); }
    Vec3 accelerometer() const { return blocked_ ? Vec3{0, 0, -1} : accel_; }

  private:
    static std::size_t idx(Key k) { return static_cast<std::size_t>(k); }
    static constexpr std::size_t kKeys = static_cast<std::size_t>(Key::Count);
    std::array<bool, kKeys> held_{}, down_{}, up_{};
    std::array<bool, 3> mouse_held_{}, mouse_down_{}, mouse_up_{};
    Vec2 pointer_, pointer_delta_;
    float scroll_ = 0;
    std::vector<Touch> touches_;
    Vec3 accel_{0, 0, -1};
    std::unordered_map<std::string, float> axis_override_;
    std::vector<Touch> no_touches_;
    bool blocked_ = false;
};

}  // namespace fl
