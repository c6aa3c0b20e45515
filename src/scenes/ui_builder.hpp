#pragma once
// Small helpers for authoring UI in scene builders: a canvas, panels, texts, images and
// buttons, each placed by anchors in canvas units (reference 1280x720, origin bottom-left).
#include <functional>
#include <string>

#include "engine/button.hpp"
#include "engine/canvas.hpp"
#include "engine/color.hpp"
#include "engine/image.hpp"
#include "engine/rect_transform.hpp"
#include "engine/slider.hpp"
#include "engine/text.hpp"

namespace fl {

class Runtime;
class GameObject;

// Where an element sits in its parent: anchors (0..1), then a size and an offset from the
// anchor point. Stretch is anchors 0..1 with a zero size.
struct Place {
    Vec2 anchor_min{0.5f, 0.5f};
    Vec2 anchor_max{0.5f, 0.5f};
    Vec2 size{100, 100};
    Vec2 offset{0, 0};
    Vec2 pivot{0.5f, 0.5f};

    static Place fill() { return {{0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 0.5f}}; }
    // A fixed-size box whose centre sits at (x, y) of a 1280x720 parent.
    static Place at(float x, float y, float w, float h) {
        return {{0, 0}, {0, 0}, {w, h}, {x, y}, {0.5f, 0.5f}};
    }
    // Anchored to a point of the parent given as fractions (keeps corners on wide screens).
    static Place anchored(float ax, float ay, float w, float h, float dx = 0, float dy = 0) {
        return {{ax, ay}, {ax, ay}, {w, h}, {dx, dy}, {0.5f, 0.5f}};
    }
};

namespace ui {

GameObject* canvas(Runtime& rt, const std::string& name, int sorting_order = 0);
// An empty rect (a group to switch on and off).
GameObject* group(Runtime& rt, GameObject* parent, const std::string& name,
                  const Place& place = Place::fill());
GameObject* panel(Runtime& rt, GameObject* parent, const std::string& name, const Place& place,
                  Color color, float corner_radius = 12);
GameObject* image(Runtime& rt, GameObject* parent, const std::string& name, const Place& place,
                  Color color, const std::string& sprite = "");
Text* text(Runtime& rt, GameObject* parent, const std::string& name, const Place& place,
           const std::string& content, int font_size = 28, Color color = Color::white(),
           TextAnchor align = TextAnchor::MiddleCenter);
// A button with a label; `handler` names what it calls (shown in logs and bot events).
Button* button(Runtime& rt, GameObject* parent, const std::string& name, const Place& place,
               const std::string& label, const std::string& handler, std::function<void()> fn,
               Color color = Color::rgb(255, 193, 37), Color label_color = Color::rgb(30, 30, 30));
Slider* slider(Runtime& rt, GameObject* parent, const std::string& name, const Place& place,
               Color fill = Color::rgb(255, 193, 37));

// The first button under `root` (inactive ones included) whose handler has this name.
Button* find_button(GameObject* root, const std::string& handler);

// The look the menu scenes share: one palette, and buttons whose label ink follows the fill.
namespace style {

inline constexpr Color kYellow = Color::rgb(255, 193, 37);
inline constexpr Color kInk = Color::rgb(30, 30, 30);
inline constexpr Color kNavy = Color::rgb(22, 30, 48, 235);
inline constexpr Color kShade = Color::rgb(10, 12, 20, 190);
// Cards are opaque: the dimmed screen must not show through them.
inline constexpr Color kNavyCard = Color::rgb(22, 30, 48);
inline constexpr Color kCard = Color::rgb(245, 245, 240);
inline constexpr Color kGreen = Color::rgb(90, 190, 90);
inline constexpr Color kRed = Color::rgb(220, 90, 80);
inline constexpr Color kBlue = Color::rgb(80, 150, 230);
inline constexpr Color kGrey = Color::rgb(120, 125, 135);
inline constexpr Color kWhite = Color::white();

// Dark ink on the light fills, white on the rest.
Button* button(Runtime& rt, GameObject* parent, const std::string& name, const Place& p,
               const std::string& label, const std::string& handler, std::function<void()> fn,
               Color color = kYellow);
Button* icon_button(Runtime& rt, GameObject* parent, const std::string& name, const Place& p,
                    const std::string& sprite, const std::string& handler, std::function<void()> fn,
                    Color color = kYellow);

}  // namespace style

}  // namespace ui
}  // namespace fl
