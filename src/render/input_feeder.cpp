/*
 * Translates SDL events into the game's input state: keys, pointer, mouse buttons, scroll, touches
 * and a device tilt. Most events go straight through, but fingers are gathered in `touches_` and
 * handed over once a frame. The order is handle() for the waiting events, before_frame(), the
 * game's frame, then after_frame(), which drops ended touches and settles the others. Positions
 * are in drawable pixels with the origin at the bottom left.
 */
#include "render/input_feeder.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace fl::render {

namespace {
// How far Q/E lean the device (sine of the angle) and how quickly it gets there.
constexpr float kTiltFull = 0.6f;
// Per second: full lean from level takes 0.6 / 2.5 = 0.24 s.
constexpr float kTiltRate = 2.5f;
}  // namespace

// The floor of 1 keeps to_pixels() from dividing by zero, for instance with a minimised window.
void InputFeeder::set_sizes(int window_w, int window_h, int drawable_w, int drawable_h) {
    window_w_ = std::max(window_w, 1);
    window_h_ = std::max(window_h, 1);
    drawable_w_ = std::max(drawable_w, 1);
    drawable_h_ = std::max(drawable_h, 1);
}

// With an 800x600 window and a 1600x1200 drawable, (100, 50) becomes (200, 1100).
Vec2 InputFeeder::to_pixels(float window_x, float window_y) const {
    float sx = static_cast<float>(drawable_w_) / static_cast<float>(window_w_);
    float sy = static_cast<float>(drawable_h_) / static_cast<float>(window_h_);
    return {window_x * sx, static_cast<float>(drawable_h_) - window_y * sy};
}

std::optional<Key> InputFeeder::map_key(int code) {
    switch (code) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return Key::Escape;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_w:
            return Key::W;
        case SDLK_a:
            return Key::A;
        case SDLK_s:
            return Key::S;
        case SDLK_d:
            return Key::D;
        case SDLK_p:
            return Key::P;
        case SDLK_q:
            return Key::Q;
        case SDLK_e:
            return Key::E;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Return;
        case SDLK_LALT:
            return Key::LeftAlt;
        case SDLK_LCTRL:
            return Key::LeftControl;
        case SDLK_h:
            return Key::H;
        case SDLK_F5:
            return Key::F5;
        default:
            return std::nullopt;
    }
}

void InputFeeder::pointer(Vec2 pixels) {
    input_.set_pointer(pixels);
}

void InputFeeder::mouse_button(bool down) {
    input_.set_mouse_button(0, down);
}

void InputFeeder::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Auto-repeat would look like fresh presses of a held key.
            if (e.key.repeat != 0) break;
            if (auto k = map_key(e.key.keysym.sym)) input_.set_key(*k, e.type == SDL_KEYDOWN);
            break;
        }
        case SDL_MOUSEMOTION:
            // SDL also reports touches as a made-up mouse; those fingers are handled below.
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            input_.set_pointer(
                to_pixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            int b = e.button.button == SDL_BUTTON_LEFT     ? 0
                    : e.button.button == SDL_BUTTON_RIGHT  ? 1
                    : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                           : -1;
            // The pointer moves before the button changes, so a click lands where it happened.
            input_.set_pointer(
                to_pixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            if (b >= 0) input_.set_mouse_button(b, e.type == SDL_MOUSEBUTTONDOWN);
            break;
        }
        case SDL_MOUSEWHEEL:
            input_.add_scroll(e.wheel.preciseY);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            long long key = static_cast<long long>(e.tfinger.fingerId);
            // Finger positions run from 0 to 1 with y down, so they scale by the drawable and not
            // the window.
            Vec2 p{e.tfinger.x * static_cast<float>(drawable_w_),
                   (1.0f - e.tfinger.y) * static_cast<float>(drawable_h_)};
            auto it = touches_.find(key);
            // A finger not yet known starts a new touch whatever its event, with a fresh id, as
            // SDL may reuse finger ids.
            if (e.type == SDL_FINGERDOWN || it == touches_.end()) {
                Touch t;
                t.id = next_touch_id_++;
                t.position = p;
                t.phase = TouchPhase::Began;
                it = touches_.insert_or_assign(key, t).first;
            } else {
                Touch& t = it->second;
                // Several motions in one frame add up, and a touch that began this frame stays
                // Began so the game sees its start.
                t.delta = t.delta + (p - t.position);
                t.position = p;
                if (t.phase != TouchPhase::Began) t.phase = TouchPhase::Moved;
            }
            if (e.type == SDL_FINGERUP) it->second.phase = TouchPhase::Ended;
            break;
        }
        default:
            break;
    }
}

void InputFeeder::before_frame(float dt) {
    std::vector<Touch> list;
    list.reserve(touches_.size());
    for (const auto& [key, t] : touches_) list.push_back(t);
    // Sorting by id puts the oldest touch first, whatever the map's order.
    std::sort(list.begin(), list.end(), [](const Touch& a, const Touch& b) { return a.id < b.id; });
    input_.set_touches(std::move(list));

    // A real sensor reading replaces the Q/E tilt.
    if (sensor_) {
        input_.set_accelerometer(*sensor_);
        return;
    }
    float target = 0;
    if (input_.key(Key::Q)) target -= kTiltFull;
    if (input_.key(Key::E)) target += kTiltFull;
    float step = kTiltRate * std::max(dt, 0.0f);
    // Moves towards the target by at most one step, without passing it.
    tilt_ += std::clamp(target - tilt_, -step, step);
    // Keeps the vector at length 1: a tilt of 0.6 gives z = -0.8.
    input_.set_accelerometer({tilt_, 0, -std::sqrt(1 - tilt_ * tilt_)});
}

void InputFeeder::after_frame() {
    for (auto it = touches_.begin(); it != touches_.end();) {
        Touch& t = it->second;
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
            it = touches_.erase(it);
            continue;
        }
        // A finger that sends no event next frame is then reported as resting, with no movement.
        t.phase = TouchPhase::Stationary;
        t.delta = {};
        ++it;
    }
}

}  // namespace fl::render
