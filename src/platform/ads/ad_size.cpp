/*
 * Turns a banner's size in units into whole pixels, where a unit is a 360th of the screen's
 * shorter side but at least one pixel.
 */
#include "platform/ads/ad_size.hpp"

#include <algorithm>
#include <cmath>

namespace fl {

float AdSize::density(int screen_w, int screen_h) {
    int shorter = std::min(screen_w, screen_h);
    return std::max(1.0f, static_cast<float>(shorter) / 360.0f);
}

Vec2 AdSize::pixels(int screen_w, int screen_h) const {
    float d = density(screen_w, screen_h);
    float screen_units_w = static_cast<float>(screen_w) / d;
    float screen_units_h = static_cast<float>(screen_h) / d;
    float w = width_ == kFullWidth ? screen_units_w : static_cast<float>(width_);
    float h = static_cast<float>(height_);
    switch (kind_) {
        case Kind::Fixed:
            break;
        case Kind::SmartBanner:
            // Short screens get the slim strip, tall ones the taller one.
            h = screen_units_h <= 400 ? 32.0f : (screen_units_h <= 720 ? 50.0f : 90.0f);
            break;
        case Kind::AnchoredAdaptive:
            // On 1920x1080 the density is 3 and the screen 360 units high, giving 54 units or 162
            // pixels.
            h = std::clamp(std::round(screen_units_h * 0.15f), 50.0f, 90.0f);
            break;
    }
    // Too wide a banner is narrowed, its height kept.
    w = std::min(w, screen_units_w);
    return {std::round(w * d), std::round(h * d)};
}

}  // namespace fl
