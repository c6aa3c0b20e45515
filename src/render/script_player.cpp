/*
 * Feeds the script's due actions into the game as pointer, button and key input, once per frame.
 * Each frame first lets go of what the last one clicked or tapped, then applies the new actions,
 * which may queue releases for the next frame. UI names are looked up when the action is applied,
 * and one that isn't found marks the run as failed while the script goes on.
 */
#include "render/script_player.hpp"

#include <SDL2/SDL.h>

#include <cstdio>

#include "engine/runtime.hpp"
#include "engine/ui_event_system.hpp"
#include "platform/ads/ad_screen.hpp"
#include "platform/ads/mobile_ads.hpp"
#include "render/input_feeder.hpp"

namespace fl::render {

void ScriptPlayer::before_frame(double time, int frame) {
    // Must come before the new actions: afterwards, this loop would also run the releases they
    // queue, and a press would end within its own frame.
    for (auto& f : release_) f();
    release_.clear();
    for (const auto& a : script_.due(time, frame)) apply(a);
}

std::string ScriptPlayer::take_screenshot() {
    std::string out;
    // The swap leaves the member empty, so a second call returns nothing.
    out.swap(screenshot_);
    return out;
}

void ScriptPlayer::click(float x, float y) {
    // The pointer moves first, so that the press lands at the new place.
    feeder_.pointer({x, y});
    feeder_.mouse_button(true);
    release_.push_back([this] { feeder_.mouse_button(false); });
}

void ScriptPlayer::apply(const InputScript::Action& a) {
    using K = InputScript::Kind;
    Vec2 p = feeder_.to_pixels(a.x, a.y);
    switch (a.kind) {
        case K::Click:
            click(p.x, p.y);
            break;
        case K::Down:
        case K::Up:
            feeder_.pointer(p);
            feeder_.mouse_button(a.kind == K::Down);
            break;
        case K::Move:
            feeder_.pointer(p);
            break;
        case K::Key:
        case K::KeyDown:
        case K::KeyUp: {
            auto key = InputFeeder::map_key(SDL_GetKeyFromName(a.name.c_str()));
            if (!key) {
                std::fprintf(stderr, "fareline: script: the game reads no key '%s'\n",
                             a.name.c_str());
                failed_ = true;
                break;
            }
            Key k = *key;
            feeder_.key(k, a.kind != K::KeyUp);
            // The key is captured by value because `k` is gone by the next frame. KeyDown queues
            // no release: the key stays down until a KeyUp.
            if (a.kind == K::Key) release_.push_back([this, k] { feeder_.key(k, false); });
            break;
        }
        case K::Press: {
            // The topmost shown UI element of that name: the one a player would hit.
            const UiElement* target = nullptr;
            auto order = runtime_.ui().draw_order();
            // Walked from the end, since what is drawn last lies on top. `target` points into
            // `order`, which has to outlive its use below.
            for (auto it = order.rbegin(); it != order.rend() && target == nullptr; ++it) {
                if (it->object->name == a.name) target = &*it;
            }
            // What the ad SDK shows lies above the game's UI: its buttons come first.
            const AdScreen::Element* ad = nullptr;
            if (const MobileAds* ads = MobileAds::of(runtime_)) ad = ads->screen().element(a.name);
            if (ad != nullptr) {
                Vec2 c = ad->rect.center();
                click(c.x, c.y);
                break;
            }
            if (target == nullptr) {
                std::fprintf(stderr, "fareline: script: no UI object '%s' on screen\n",
                             a.name.c_str());
                failed_ = true;
                break;
            }
            Vec2 c = target->screen.center();
            click(c.x, c.y);
            break;
        }
        case K::Screenshot:
            screenshot_ = a.name;
            break;
        case K::Quit:
            runtime_.quit();
            break;
    }
}

}  // namespace fl::render
