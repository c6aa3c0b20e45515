/*
 * Makes UI objects in code, one function to a kind of element. Panels, images and texts start from
 * group, which creates the child on the UI layer and gives it its rect; buttons and sliders are in
 * turn built on a panel. What a scene gets back is the object or the component it will go on to
 * use, already parented and placed. find_button searches a finished tree by the handler names that
 * button registered.
 */
#include "scenes/ui_builder.hpp"

#include "engine/runtime.hpp"

namespace fl::ui {

namespace {
RectTransform* place_rect(GameObject* o, const Place& p) {
    auto* rt = o->add<RectTransform>();
    rt->anchor_min = p.anchor_min;
    rt->anchor_max = p.anchor_max;
    rt->size_delta = p.size;
    rt->anchored_position = p.offset;
    rt->pivot = p.pivot;
    return rt;
}
}  // namespace

GameObject* canvas(Runtime& rt, const std::string& name, int sorting_order) {
    GameObject* o = rt.create(name);
    // group sets the same layer, so a whole tree built with these helpers sits on one layer.
    o->layer = 5;  // UI
    auto* c = o->add<Canvas>();
    c->sorting_order = sorting_order;
    place_rect(o, Place::fill());
    return o;
}

GameObject* group(Runtime& rt, GameObject* parent, const std::string& name, const Place& place) {
    GameObject* o = rt.create(name, parent);
    o->layer = 5;
    place_rect(o, place);
    return o;
}

GameObject* panel(Runtime& rt, GameObject* parent, const std::string& name, const Place& place,
                  Color color, float corner_radius) {
    GameObject* o = group(rt, parent, name, place);
    auto* img = o->add<Image>();
    img->color = color;
    img->corner_radius = corner_radius;
    return o;
}

GameObject* image(Runtime& rt, GameObject* parent, const std::string& name, const Place& place,
                  Color color, const std::string& sprite) {
    GameObject* o = group(rt, parent, name, place);
    auto* img = o->add<Image>();
    img->color = color;
    img->sprite = sprite;
    return o;
}

Text* text(Runtime& rt, GameObject* parent, const std::string& name, const Place& place,
           const std::string& content, int font_size, Color color, TextAnchor align) {
    GameObject* o = group(rt, parent, name, place);
    auto* t = o->add<Text>(content, font_size);
    t->color = color;
    t->alignment = align;
    return t;
}

Button* button(Runtime& rt, GameObject* parent, const std::string& name, const Place& place,
               const std::string& label, const std::string& handler, std::function<void()> fn,
               Color color, Color label_color) {
    GameObject* o = panel(rt, parent, name, place, color, 14);
    auto* b = o->add<Button>();
    // An empty function adds no listener, and so no handler name either: find_button can't find
    // such a button.
    if (fn) b->add_listener(handler, std::move(fn));
    // An empty label makes no text child at all, which is what icon_button counts on.
    if (!label.empty()) {
        auto* t = text(rt, o, "Text", Place::fill(), label, 26, label_color);
        t->best_fit = true;
        t->bold = true;
    }
    return b;
}

Slider* slider(Runtime& rt, GameObject* parent, const std::string& name, const Place& place,
               Color fill) {
    GameObject* o = panel(rt, parent, name, place, Color::rgb(40, 40, 40, 200), 6);
    auto* s = o->add<Slider>();
    GameObject* f = image(rt, o, "Fill", Place::fill(), fill);
    // The fill covers the whole track, so it must let the pointer through to the slider beneath
    // it.
    f->get<Image>()->raycast_target = false;
    return s;
}

// Depth first: a parent's own button is tried before its children, and children in their order.
// With the same handler name on two buttons, the earlier one in that walk is returned; a null root
// or no match gives null.
Button* find_button(GameObject* root, const std::string& handler) {
    if (!root) return nullptr;
    if (auto* b = root->get<Button>())
        for (auto& h : b->on_click)
            if (h.name == handler) return b;
    for (auto* ch : root->children())
        if (auto* b = find_button(ch, handler)) return b;
    return nullptr;
}

namespace style {

Button* button(Runtime& rt, GameObject* parent, const std::string& name, const Place& p,
               const std::string& label, const std::string& handler, std::function<void()> fn,
               Color color) {
    // Fills are compared by value with the three light palette colours. Another light colour would
    // get white ink, so a new light fill has to be added to this test.
    Color ink = color == kYellow || color == kCard || color == kWhite ? kInk : kWhite;
    return ui::button(rt, parent, name, p, label, handler, std::move(fn), color, ink);
}

Button* icon_button(Runtime& rt, GameObject* parent, const std::string& name, const Place& p,
                    const std::string& sprite, const std::string& handler, std::function<void()> fn,
                    Color color) {
    Button* b = ui::button(rt, parent, name, p, "", handler, std::move(fn), color);
    // Works because ui::button builds on panel, which puts an Image on the button's own object;
    // the sprite then takes the button's fill colour.
    b->object().get<Image>()->sprite = sprite;
    return b;
}

}  // namespace style

}  // namespace fl::ui
