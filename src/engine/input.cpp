/*
 * Turns the key, pointer, mouse and touch state fed to it into held states, one-frame press and
 * release flags and named axes. The setters compare new state with what was held before, so a flag
 * marks a change. Flags, deltas and scroll last until end_frame(), so it must run after the
 * frame's reads.
 */
#include "engine/input.hpp"

namespace fl {

void Input::set_key(Key k, bool down) {
    auto i = idx(k);
    // A repeated down while held raises no new press; a press and release fed within one frame
    // leave both flags set and the key no longer held.
    if (down && !held_[i]) down_[i] = true;
    if (!down && held_[i]) up_[i] = true;
    held_[i] = down;
}

void Input::set_pointer(Vec2 pos) {
    // Adds up, so several moves in one frame count in full.
    pointer_delta_ = pointer_delta_ + (pos - pointer_);
    pointer_ = pos;
}

void Input::set_mouse_button(int b, bool down) {
    if (b < 0 || b >= 3) return;
    if (down && !mouse_held_[b]) mouse_down_[b] = true;
    if (!down && mouse_held_[b]) mouse_up_[b] = true;
    mouse_held_[b] = down;
}

void Input::end_frame() {
    blocked_ = false;
    down_.fill(false);
    up_.fill(false);
    mouse_down_.fill(false);
    mouse_up_.fill(false);
    pointer_delta_ = {};
    scroll_ = 0;
    for (auto& t : touches_) {
        t.delta = {};
        if (t.phase == TouchPhase::Began || t.phase == TouchPhase::Moved)
            t.phase = TouchPhase::Stationary;
    }
    // Finished touches go only now, so the frame that was fed them can still see them.
    std::erase_if(touches_, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
}

bool Input::button(std::string_view name) const {
    if (blocked_) return false;
    if (name == "Fire1") return mouse_held_[0] || !touches_.empty();
    return false;
}

bool Input::button_down(std::string_view name) const {
    if (name != "Fire1") return false;
    if (mouse_down_[0]) return true;
    for (const Touch& t : touches_)
        if (t.phase == TouchPhase::Began) return true;
    return false;
}

float Input::axis(std::string_view name) const {
    if (auto it = axis_override_.find(std::string(name)); it != axis_override_.end())
        return blocked_ ? 0.0f : it->second;
    if (blocked_) return 0;
    auto pair = [&](Key neg1, Key neg2, Key pos1, Key pos2) {
        float v = 0;
        // Opposite keys cancel to 0; two keys for the same side still count as 1.
        if (key(neg1) || key(neg2)) v -= 1;
        if (key(pos1) || key(pos2)) v += 1;
        return v;
    };
    if (name == "Horizontal") return pair(Key::Left, Key::A, Key::Right, Key::D);
    if (name == "Vertical") return pair(Key::Down, Key::S, Key::Up, Key::W);
    const Vec2 delta = touches_.empty() ? pointer_delta_ : touches_.front().delta;
    if (name == "Mouse X") return delta.x * 0.1f;
    if (name == "Mouse Y") return delta.y * 0.1f;
    if (name == "Mouse ScrollWheel") return scroll_ * 0.1f;
    return 0;
}

}  // namespace fl
