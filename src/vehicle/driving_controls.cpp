/*
 * Reads touches, mouse, tilt and keys into one control input. Screen positions are first scaled to
 * canvas units, the selected scheme turns them into an input, and the keys are then laid on top.
 * The selection and the handedness are shared by all instances, and each instance compares them
 * with its own copy on every read to notice a change.
 */
#include "vehicle/driving_controls.hpp"

#include "engine/input.hpp"

#include <cmath>
#include <utility>

namespace fl {

namespace {
ControlSchemeKind g_selected = ControlSchemeKind::SteeringWheel;
bool g_left_handed = false;
}  // namespace

void DrivingControls::select(ControlSchemeKind kind) {
    g_selected = kind;
}
ControlSchemeKind DrivingControls::selected() {
    return g_selected;
}

void DrivingControls::set_left_handed(bool on) {
    g_left_handed = on;
}
bool DrivingControls::left_handed() {
    return g_left_handed;
}

ControlScheme& DrivingControls::scheme() {
    // Reuses the const overload's choice; the cast only gives back the write access this non-const
    // object already had.
    return const_cast<ControlScheme&>(std::as_const(*this).scheme());
}

const ControlScheme& DrivingControls::scheme() const {
    switch (g_selected) {
        case ControlSchemeKind::TouchButtons:
            return buttons_;
        case ControlSchemeKind::Tilt:
            return tilt_;
        case ControlSchemeKind::SteeringWheel:
            break;
    }
    // Also the fallback for a stored number that matches no scheme.
    return wheel_;
}

void DrivingControls::follow_selection() {
    if (current_ == g_selected && current_left_ == g_left_handed) return;
    // Nothing held in the old scheme or on the old side carries over.
    wheel_.reset();
    buttons_.reset();
    tilt_.reset();
    current_ = g_selected;
    current_left_ = g_left_handed;
}

Vec2 DrivingControls::canvas_size(Vec2 screen) {
    if (screen.x <= 0 || screen.y <= 0) return {1280, 720};
    // Scale with screen size, matching width and height equally.
    const float scale = std::sqrt((screen.x / 1280.0f) * (screen.y / 720.0f));
    // The canvas keeps the screen's shape and the area of 1280x720: 1920x1080 gives exactly
    // 1280x720, 2400x1080 about 1431x644.
    return {screen.x / scale, screen.y / scale};
}

ControlInput DrivingControls::read(const Input& input, Vec2 screen, float dt) {
    const Vec2 canvas = canvas_size(screen);
    // Both axes share one scale, so the ratio of the widths serves for y too.
    const float to_canvas = screen.x > 0 ? canvas.x / screen.x : 1.0f;
    std::vector<ControlTouch> touches;
    for (const auto& t : input.touches()) {
        // A lifted finger can still be listed in its last phase; it must not keep a pedal pressed.
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) continue;
        touches.push_back({t.id, t.position * to_canvas});
    }
    // Without touches, a held mouse button acts as a single finger with id -1.
    if (touches.empty() && input.mouse_button(0))
        touches.push_back({-1, input.pointer() * to_canvas});
    // Set before reading, since the pedal rects are placed from the canvas width. All three get
    // it, so a newly selected scheme already has the right size.
    wheel_.set_canvas_size(canvas);
    buttons_.set_canvas_size(canvas);
    tilt_.set_canvas_size(canvas);
    ControlInput out = read(touches, input.accelerometer(), dt);

    const bool left = input.key(Key::Left) || input.key(Key::A);
    const bool right = input.key(Key::Right) || input.key(Key::D);
    const float target = (right ? 1.0f : 0.0f) - (left ? 1.0f : 0.0f);
    // Keys ramp the steering: a third of a second from centre to full lock, a fifth of a second
    // back. Left and right together cancel out and return to centre.
    const float step = (target == 0.0f ? 5.0f : 3.0f) * dt;
    key_steer_ += std::clamp(target - key_steer_, -step, step);
    if (left || right || key_steer_ != 0.0f)
        out.steer = std::clamp(out.steer + key_steer_, -1.0f, 1.0f);
    if (input.key(Key::Up) || input.key(Key::W)) out.throttle = 1.0f;
    if (input.key(Key::Down) || input.key(Key::S)) out.brake = 1.0f;
    if (input.key(Key::Space)) out.handbrake = true;
    // Stored again because the keys may have changed what the scheme's own read left here, and
    // layout() shows this value.
    steer_ = out.steer;
    return out;
}

ControlInput DrivingControls::read(const std::vector<ControlTouch>& touches, Vec3 gravity,
                                   float dt) {
    // Must come before the update, so a newly chosen scheme starts with nothing held.
    follow_selection();
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    ControlInput out = scheme().update(touches, gravity, dt);
    steer_ = out.steer;
    return out;
}

std::vector<ControlWidget> DrivingControls::layout() const {
    std::vector<ControlWidget> widgets = scheme().layout();
    // The wheel shows the steering in effect, from the keys too, unless a finger holds it.
    for (ControlWidget& w : widgets) {
        if (w.name == "wheel" && !w.pressed) w.value = steer_ * SteeringWheelScheme::kMaxTurn;
    }
    return widgets;
}

void DrivingControls::release() {
    wheel_.reset();
    buttons_.reset();
    tilt_.reset();
    // The key ramp lives outside the schemes, so their resets do not clear it.
    key_steer_ = 0.0f;
    steer_ = 0.0f;
}

}  // namespace fl
