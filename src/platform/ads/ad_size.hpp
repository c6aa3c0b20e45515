#pragma once
// The size a banner view asks for, in density-independent units; the screen turns it into
// pixels (a phone in landscape is about 360 units tall).
#include "engine/math.hpp"

namespace fl {

class AdSize {
  public:
    enum class Kind { Fixed, SmartBanner, AnchoredAdaptive };
    // The width that means "the whole width of the screen".
    static constexpr int kFullWidth = -1;

    static AdSize banner() { return {Kind::Fixed, 320, 50}; }
    static AdSize smart_banner() { return {Kind::SmartBanner, kFullWidth, 0}; }
    static AdSize medium_rectangle() { return {Kind::Fixed, 300, 250}; }
    static AdSize anchored_adaptive_landscape(int width) {
        return {Kind::AnchoredAdaptive, width, 0};
    }

    Kind kind() const { return kind_; }
    int width() const { return width_; }
    int height() const { return height_; }
    bool operator==(const AdSize&) const = default;

    // Units to pixels for this screen.
    static float density(int screen_w, int screen_h);
    // The size on a screen of that many pixels, in pixels.
    Vec2 pixels(int screen_w, int screen_h) const;

  private:
    AdSize(Kind k, int w, int h) : kind_(k), width_(w), height_(h) {}
    Kind kind_;
    int width_;
    int height_;
};

}  // namespace fl
