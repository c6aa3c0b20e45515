/*
 * Turns the list of control widgets into quads and labels queued on the UI batcher, in list order.
 * Each widget's rectangle is scaled from canvas units to pixels and flipped to run down from the
 * top of the screen, then its name picks the look: a turned sprite for the wheel, a stretched
 * sprite for the pedals, a backed icon or text for the rest. Nothing is kept between calls.
 */
#include "render/controls_painter.hpp"

#include <algorithm>
#include <cmath>

namespace fl::render {

namespace {

void sprite_rotated(UiBatcher& b, const Texture& tex, float cx, float cy, float size,
                    float degrees_clockwise, UiBatcher::Color c) {
    // Screen y runs down, so a clockwise turn is a positive angle here.
    float a = degrees_clockwise * 3.14159265f / 180.0f;
    // Half the side is folded into the sine and cosine, so each corner is the centre plus or minus
    // these two. At 90 degrees cs is 0 and sn is half the side, which puts the first corner, the
    // sprite's top left, at the top right.
    float cs = std::cos(a) * size * 0.5f, sn = std::sin(a) * size * 0.5f;
    const UiBatcher::Point corners[4] = {{cx - cs + sn, cy - sn - cs},
                                         {cx + cs + sn, cy + sn - cs},
                                         {cx + cs - sn, cy + sn + cs},
                                         {cx - cs - sn, cy - sn + cs}};
    const UiBatcher::Point uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    b.quad(corners, uvs, &tex, false, c);
}

}  // namespace

void ControlsPainter::draw(UiBatcher& batcher, TextureLibrary& textures, TextPainter& text,
                           const std::vector<ControlWidget>& widgets, float scale,
                           int screen_height) {
    const UiBatcher::Color backing{0, 0, 0, 0.28f};
    for (const ControlWidget& w : widgets) {
        float x = w.rect.x * scale, width = w.rect.w * scale, height = w.rect.h * scale;
        // The top edge in pixels: with y 10, h 20, scale 2 and a screen 600 high it is 600 - 60 =
        // 540.
        float y = static_cast<float>(screen_height) - (w.rect.y + w.rect.h) * scale;
        float alpha = w.pressed ? 0.95f : 0.7f;
        if (w.name == "wheel") {
            float size = std::min(width, height);
            float cx = x + width * 0.5f, cy = y + height * 0.5f;
            if (const Texture* disc = textures.sprite("circle"))
                batcher.image(cx - size * 0.5f, cy - size * 0.5f, size, size, *disc, backing);
            if (const Texture* wheel = textures.sprite("steering_wheel"))
                sprite_rotated(batcher, *wheel, cx, cy, size * 0.94f, w.value, {1, 1, 1, alpha});
            continue;
        }
        const char* icon = nullptr;
        UiBatcher::Color tint{1, 1, 1, alpha};
        if (w.name == "left") icon = "arrow_left";
        if (w.name == "right") icon = "arrow_right";
        if (w.name == "brake") {
            icon = "pedal";
            tint = {0.95f, 0.35f, 0.3f, alpha};
        }
        if (w.name == "accelerate") {
            icon = "pedal";
            tint = {0.4f, 0.9f, 0.4f, alpha};
        }
        // Held controls shrink about their centre: 100 by 200 loses 4 on each side and becomes 92
        // by 192.
        if (w.pressed) {
            float inset = std::min(width, height) * 0.04f;
            x += inset;
            y += inset;
            width -= 2 * inset;
            height -= 2 * inset;
        }
        // A name with no icon, such as the handbrake, leaves this null and falls to the text label
        // below.
        const Texture* tex = icon != nullptr ? textures.sprite(icon) : nullptr;
        if (w.name == "brake" || w.name == "accelerate") {
            if (tex != nullptr) batcher.image(x, y, width, height, *tex, tint);
            continue;
        }
        batcher.rounded_rect(x, y, width, height, std::min(width, height) * 0.2f, backing);
        if (tex != nullptr) {
            float s = std::min(width, height) * 0.7f;
            batcher.image(x + (width - s) * 0.5f, y + (height - s) * 0.5f, s, s, *tex, tint);
        } else {
            TextLayout::Style style;
            style.horizontal = TextLayout::Horizontal::Center;
            style.vertical = TextLayout::Vertical::Middle;
            style.best_fit = true;
            style.best_fit_min = 8;
            style.best_fit_max = height * 0.35f;
            text.draw(batcher, w.name == "handbrake" ? "HANDBRAKE" : w.name, x + 4, y, width - 8,
                      height, style, tint);
        }
    }
}

}  // namespace fl::render
