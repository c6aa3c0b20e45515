/*
 * Places UI rectangles in pixels, lists them back to front and turns the pointer's state into
 * clicks, slider moves and drag steps. Each frame process() compares the pointer with the last
 * frame: going down calls press(), staying down moves the slider or drags the world object, and
 * going up calls release(). Presses and releases find their target through hit(), which reads
 * draw_order() from the end. What was pressed is kept in handles between frames.
 */
#include "engine/ui_event_system.hpp"

#include <algorithm>
#include <cmath>

#include "engine/button.hpp"
#include "engine/camera.hpp"
#include "engine/canvas.hpp"
#include "engine/graphic.hpp"
#include "engine/modal_panel.hpp"
#include "engine/physics_world.hpp"
#include "engine/runtime.hpp"
#include "engine/slider.hpp"

namespace fl {

float Canvas::scale_factor() const {
    const Application& app = const_cast<Canvas*>(this)->runtime().app();
    if (scale_mode == ScaleMode::ConstantPixelSize) return 1;
    float w = static_cast<float>(app.screen_width()), h = static_cast<float>(app.screen_height());
    // These sizes feed a division and a logarithm, so zero or less falls back to 1, which also
    // keeps size() from dividing by zero.
    if (w <= 0 || h <= 0 || reference_resolution.x <= 0 || reference_resolution.y <= 0) return 1;
    // Blending logarithms treats doubling and halving evenly. A 2560x720 screen with a 1280x720
    // reference gives lw = 1 and lh = 0: match 0 scales by 2, match 1 by 1, and match 0.5 by about
    // 1.41.
    float lw = std::log2(w / reference_resolution.x), lh = std::log2(h / reference_resolution.y);
    return std::pow(2.0f, lw + (lh - lw) * match_width_or_height);
}

Vec2 Canvas::size() const {
    const Application& app = const_cast<Canvas*>(this)->runtime().app();
    float s = scale_factor();
    return {static_cast<float>(app.screen_width()) / s,
            static_cast<float>(app.screen_height()) / s};
}

Canvas* RectTransform::canvas() const {
    for (GameObject* o = game_object(); o; o = o->parent())
        if (auto* c = o->get<Canvas>()) return c;
    return nullptr;
}

Rect RectTransform::rect_in_canvas() const {
    GameObject* o = game_object();
    if (auto* c = o->get<Canvas>()) {
        Vec2 s = c->size();
        return {0, 0, s.x, s.y};
    }
    Rect parent{0, 0, 1280, 720};
    if (o->parent()) {
        if (auto* prt = o->parent()->get<RectTransform>()) parent = prt->rect_in_canvas();
    }
    // Anchors are fractions of the parent and size_delta adds to the span between them. In a
    // parent 1280 wide, anchors 0 and 1 with size_delta.x = -40 give a width of 1240; with pivot
    // 0.5, no offset and scale 1, x is 20.
    float ax0 = parent.x + parent.w * anchor_min.x, ax1 = parent.x + parent.w * anchor_max.x;
    float ay0 = parent.y + parent.h * anchor_min.y, ay1 = parent.y + parent.h * anchor_max.y;
    float w = (ax1 - ax0) + size_delta.x, h = (ay1 - ay0) + size_delta.y;
    // The pivot sits at the anchor reference point plus the anchored position.
    float px = ax0 + (ax1 - ax0) * pivot.x + anchored_position.x;
    float py = ay0 + (ay1 - ay0) * pivot.y + anchored_position.y;
    Vec3 s = o->local_scale;
    // Scaling before the pivot share is subtracted makes the rectangle grow or shrink around its
    // pivot, which stays in place.
    w *= s.x;
    h *= s.y;
    return {px - w * pivot.x, py - h * pivot.y, w, h};
}

Rect RectTransform::screen_rect() const {
    Rect r = rect_in_canvas();
    Canvas* c = canvas();
    float f = c ? c->scale_factor() : 1;
    return {r.x * f, r.y * f, r.w * f, r.h * f};
}

namespace {
void collect(GameObject* o, Canvas* canvas, std::vector<UiElement>& out) {
    // A held scene may have built under a surviving canvas: not shown, not hit, until then.
    if (!o->active_in_hierarchy() || o->destroyed() || o->staged()) return;
    if (o->get<Canvas>() && o->get<Canvas>() != canvas) return;  // nested canvas: own pass
    // The backdrop goes in just before the panel and its children, so it covers what this canvas
    // listed earlier but not the panel's own content.
    if (auto* m = o->get<ModalPanel>(); m && m->enabled()) {
        if (auto* crt = canvas->game_object()->get<RectTransform>())
            out.push_back({o, canvas, crt->screen_rect(), true});
    }
    if (auto* rt = o->get<RectTransform>()) out.push_back({o, canvas, rt->screen_rect()});
    for (auto* ch : o->children()) collect(ch, canvas, out);
}
}  // namespace

std::vector<UiElement> UiEventSystem::draw_order() const {
    std::vector<Canvas*> canvases;
    for (auto& o : runtime_.objects()) {
        if (!o->active_in_hierarchy() || o->destroyed()) continue;
        if (auto* c = o->get<Canvas>(); c && c->enabled()) canvases.push_back(c);
    }
    std::stable_sort(canvases.begin(), canvases.end(), [](Canvas* a, Canvas* b) {
        // Camera-space canvases sit behind the overlays.
        bool ao = a->render_mode == CanvasRenderMode::ScreenSpaceOverlay;
        bool bo = b->render_mode == CanvasRenderMode::ScreenSpaceOverlay;
        if (ao != bo) return !ao;
        return a->sorting_order < b->sorting_order;
    });
    std::vector<UiElement> out;
    for (Canvas* c : canvases) {
        std::size_t first = out.size();
        collect(c->game_object(), c, out);
        // A root without a RectTransform adds nothing, so the first entry may be a child that must
        // stay.
        if (first < out.size() && out[first].object == c->game_object()) {
            // The canvas root itself is not a drawable element.
            out.erase(out.begin() + static_cast<std::ptrdiff_t>(first));
        }
    }
    return out;
}

GameObject* UiEventSystem::hit(Vec2 p) const {
    auto order = draw_order();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        // A backdrop stops the search wherever it contains the point, so nothing behind a modal
        // panel is hit and the press does not reach the world.
        if (it->backdrop) {
            if (it->screen.contains(p)) return it->object;
            continue;
        }
        auto* g = it->object->get<Graphic>();
        if (!g || !g->raycast_target || !g->enabled()) continue;
        if (it->screen.contains(p)) return it->object;
    }
    return nullptr;
}

namespace {
template <class T>
T* find_up(GameObject* o) {
    for (; o; o = o->parent()) {
        // Looking at the object before testing for a canvas lets a control on the canvas object
        // itself be found, while the search never leaves that canvas.
        if (auto* t = o->get<T>()) return t;
        if (o->get<Canvas>()) break;
    }
    return nullptr;
}
}  // namespace

bool UiEventSystem::screen_ray(Vec2 p, Vec3& origin, Vec3& direction) const {
    Camera* best = nullptr;
    for (Camera* c : runtime_.find_components<Camera>())
        if (c->enabled() && (!best || c->depth >= best->depth)) best = c;
    if (!best) return false;
    const Application& app = runtime_.app();
    float w = static_cast<float>(app.screen_width()), h = static_cast<float>(app.screen_height());
    if (w <= 0 || h <= 0) return false;
    float t = std::tan(best->field_of_view * kDeg2Rad * 0.5f);
    // The field of view is vertical and in degrees. At 60 degrees on 1280x720, the middle of the
    // right edge gives x = 1 * 0.577 * 1.778, about 1.03, and y = 0.
    Vec3 local{(2 * p.x / w - 1) * t * (w / h), (2 * p.y / h - 1) * t, 1};
    origin = best->object().position();
    direction = (best->object().rotation() * local).normalized();
    return true;
}

void UiEventSystem::press(Vec2 p) {
    GameObject* pressed_obj = hit(p);
    drag_target_.reset();
    Vec3 o, d;
    if (!pressed_obj && screen_ray(p, o, d)) {
        if (auto h = runtime_.physics().raycast(o, d)) drag_target_ = h->object;
    }
    Button* b = find_up<Button>(pressed_obj);
    // Remembered even when it cannot be clicked now, since click() asks can_click() again on
    // release.
    pressed_ = b;
    if (b && b->can_click()) {
        b->pressed = true;
        ++button_presses_;
    }
    dragging_ = find_up<Slider>(pressed_obj);
}

void UiEventSystem::release(Vec2 p) {
    if (GameObject* t = live_drag_target()) {
        for (auto& c : t->components())
            if (c->is_active_and_enabled() && c->started()) c->on_mouse_up();
    }
    drag_target_.reset();
    Button* b = pressed_.get();
    pressed_.reset();
    dragging_.reset();
    if (!b) return;
    // Cleared before click(), because a handler may destroy the button.
    b->pressed = false;
    if (find_up<Button>(hit(p)) == b) b->click();
}

void UiEventSystem::process() {
    if (!enabled) return;
    Input& in = runtime_.input();
    bool down = in.mouse_button(0);
    Vec2 p = in.pointer();
    if (!in.touches().empty()) {
        // The first finger acts as the pointer for UI.
        const Touch& t = in.touches().front();
        // A lifted finger can still be listed; it counts as up, and its position is where the
        // release is tested.
        down = t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
        p = t.position;
    }
    if (down && !was_down_) press(p);
    Slider* slider = down ? dragging_.get() : nullptr;
    if (slider && slider->interactable) {
        if (auto* rt = slider->object().get<RectTransform>()) {
            Rect r = rt->screen_rect();
            if (r.w > 0) {
                // The clamp lets the pointer run past either end of the track. With the track at x
                // = 100 and 200 wide, a pointer at 150 gives 0.25, or 2.5 in a range of 0 to 10.
                float u = std::clamp((p.x - r.x) / r.w, 0.0f, 1.0f);
                slider->set_value(slider->min_value + u * (slider->max_value - slider->min_value));
            }
        }
    }
    if (down && was_down_) {
        if (GameObject* t = live_drag_target()) {
            for (auto& c : t->components())
                if (c->is_active_and_enabled() && c->started()) c->on_mouse_drag();
        }
    }
    if (!down && was_down_) release(p);
    was_down_ = down;
}

GameObject* UiEventSystem::live_drag_target() const {
    GameObject* o = drag_target_.get();
    return o && o->active_in_hierarchy() ? o : nullptr;
}

bool Button::click() {
    if (!can_click()) return false;
    auto handlers = on_click;  // a handler may rewire or destroy the button
    for (auto& h : handlers) h.fn();
    return true;
}

}  // namespace fl
