/*
 * Paints one frame of the 2D interface into a single batch, walking the runtime's UI elements in
 * their draw order. `draw` starts the painters and the batcher, finds the canvas whose driving
 * controls are showing, and slips those controls in ahead of the first element from a canvas that
 * sorts higher. Each visible element goes to `draw_element`, which layers tile, picture, minimap,
 * slider and text over one another. `init` has to succeed first, since it sets up the batcher and
 * the fonts.
 */
#include "render/ui_renderer.hpp"

#include <algorithm>

#include "engine/button.hpp"
#include "engine/camera.hpp"
#include "engine/canvas.hpp"
#include "engine/image.hpp"
#include "engine/minimap_view.hpp"
#include "engine/modal_panel.hpp"
#include "engine/part_picture.hpp"
#include "engine/runtime.hpp"
#include "engine/slider.hpp"
#include "engine/text.hpp"
#include "engine/ui_event_system.hpp"
#include "render/controls_painter.hpp"
#include "render/minimap_painter.hpp"
#include "render/part_pictures.hpp"
#include "vehicle/driving_controls.hpp"
#include "vehicle/vehicle_controller.hpp"

namespace fl::render {

namespace {

UiBatcher::Color tint(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// A camera-space canvas shows only through its camera.
bool canvas_visible(const Canvas* c) {
    if (c == nullptr || c->render_mode != CanvasRenderMode::ScreenSpaceCamera) return true;
    const GameObject* camera = c->world_camera.get();
    // With no camera object the canvas still shows; an object that lacks a Camera, or has it
    // switched off, hides it.
    if (camera == nullptr) return true;
    const Camera* cam = camera->get<Camera>();
    return cam != nullptr && cam->is_active_and_enabled();
}

}  // namespace

TextLayout::Style UiRenderer::text_style(const Text& t, float scale) {
    TextLayout::Style s;
    s.size = static_cast<float>(t.font_size) * scale;
    // The alignment value is read as row * 3 + column, so 5 gives horizontal 2 and vertical 1.
    // Reordering any of the three enums breaks this.
    int a = static_cast<int>(t.alignment);
    s.horizontal = static_cast<TextLayout::Horizontal>(a % 3);
    s.vertical = static_cast<TextLayout::Vertical>(a / 3);
    s.wrap = true;
    s.best_fit = t.best_fit;
    s.best_fit_min = static_cast<float>(t.best_fit_min) * scale;
    s.best_fit_max = s.size;
    // Shrinking stops where a label would turn hard to read; past that it is ellipsised.
    s.shrink_to_fit = true;
    // Size 40 may shrink to 24, or stop earlier if the scaled best-fit minimum is larger. Best-fit
    // text drops the 60% floor and goes down to its own minimum.
    s.shrink_min = std::max(s.best_fit_min, s.size * 0.6f);
    if (t.best_fit) s.shrink_min = s.best_fit_min;
    s.keep_whole = t.keep_whole;
    return s;
}

bool UiRenderer::init(ShaderProgram::Dialect dialect, std::string& error) {
    if (!batcher_.init(dialect, error)) return false;
    if (!regular_.init("", error)) return false;
    std::string path = Font::find_default_font();
    // The bold face is looked for only beside a default font of this name, by swapping the file
    // name and keeping the directory. Failing to load it is no error: `have_bold_` stays false and
    // bold text is set in the regular face.
    auto slash = path.rfind("DejaVuSans.ttf");
    std::string ignored;
    if (slash != std::string::npos) {
        std::string bold = path.substr(0, slash) + "DejaVuSans-Bold.ttf";
        have_bold_ = bold_.init(bold, ignored);
    }
    return true;
}

void UiRenderer::draw(Runtime& runtime, TextureLibrary& textures, int width, int height,
                      const PartPictures* pictures) {
    // Kept for `draw_element` and replaced on every call, so a null here turns part pictures off
    // for the frame.
    pictures_ = pictures;
    regular_.begin_frame();
    if (have_bold_) bold_.begin_frame();
    batcher_.begin(width, height);
    // The driving controls sit in the canvas order where their canvas is, while it is shown.
    const Canvas* controls_canvas = nullptr;
    std::vector<ControlWidget> widgets;
    for (VehicleController* v : runtime.find_components<VehicleController>()) {
        GameObject* root = v->controls_root;
        if (!v->enabled() || root == nullptr || !root->active_in_hierarchy()) continue;
        // The search starts at the root itself and climbs; the nearest enabled canvas wins and
        // disabled ones are passed over.
        for (GameObject* o = root; o != nullptr && controls_canvas == nullptr; o = o->parent()) {
            if (const Canvas* c = o->get<Canvas>(); c != nullptr && c->enabled())
                controls_canvas = c;
        }
        if (controls_canvas != nullptr) {
            widgets = v->controls().layout();
            break;
        }
    }
    // Pairs compare their first member first, so an overlay canvas of order 0, key (1, 0), sorts
    // above any other canvas, even one of order 50, key (0, 50).
    auto key = [](const Canvas* c) {
        return std::pair{c->render_mode == CanvasRenderMode::ScreenSpaceOverlay ? 1 : 0,
                         c->sorting_order};
    };
    // True also means there is nothing to draw, which makes both loops below skip the controls.
    bool controls_drawn = controls_canvas == nullptr || !canvas_visible(controls_canvas);
    // Under a modal panel the controls take no press, and they give way to it and its ads
    // rather than show through the dimming.
    for (const UiElement& e : runtime.ui().draw_order()) {
        if (controls_drawn) break;
        if (e.backdrop && e.canvas != nullptr && canvas_visible(e.canvas) &&
            key(e.canvas) > key(controls_canvas))
            controls_drawn = true;
    }
    for (const UiElement& e : runtime.ui().draw_order()) {
        // Tested before the visibility check, so an element of a hidden higher canvas still marks
        // the place. Elements with an equal key do not trigger it, and the controls land over
        // those already drawn.
        if (!controls_drawn && e.canvas != nullptr && key(e.canvas) > key(controls_canvas)) {
            draw_controls(widgets, textures, width, height);
            controls_drawn = true;
        }
        if (!canvas_visible(e.canvas)) continue;
        draw_element(e, textures, height);
    }
    // No element came from a higher canvas, so the controls go on top, still inside the batch.
    if (!controls_drawn) draw_controls(widgets, textures, width, height);
    batcher_.end();
}

void UiRenderer::draw_controls(const std::vector<ControlWidget>& widgets, TextureLibrary& textures,
                               int width, int height) {
    Vec2 canvas =
        DrivingControls::canvas_size({static_cast<float>(width), static_cast<float>(height)});
    // Pixels per canvas unit: a 1600 pixel wide screen over an 800 unit canvas gives 2.
    float scale = canvas.x > 0 ? static_cast<float>(width) / canvas.x : 1.0f;
    ControlsPainter::draw(batcher_, textures, have_bold_ ? bold_ : regular_, widgets, scale,
                          height);
}

void UiRenderer::draw_element(const UiElement& e, TextureLibrary& textures, int height) {
    GameObject* o = e.object;
    // Screen rects have their origin bottom-left; the batcher's is top-left.
    float x = e.screen.x, w = e.screen.w, h = e.screen.h;
    // At height 720, a rect with y 100 and height 50 gets its top edge at 570.
    float y = static_cast<float>(height) - (e.screen.y + e.screen.h);
    if (w <= 0 || h <= 0) return;
    float scale = e.canvas != nullptr ? e.canvas->scale_factor() : 1.0f;
    // The element's object has to carry a ModalPanel, which supplies the dimming colour. Other
    // components on that object are not drawn for this element.
    if (e.backdrop) {
        const Color d = o->get<ModalPanel>()->dim;
        batcher_.rect(x, y, w, h, {d.r, d.g, d.b, d.a});
        return;
    }

    // White is the neutral tint. The state colours the image and the part picture, but not the
    // text.
    Color state = Color::white();
    const Button* button = o->get<Button>();
    if (button != nullptr && button->enabled()) {
        if (!button->interactable) {
            state = button->disabled_color;
        } else if (button->pressed) {
            state = button->pressed_color;
            // Pushed in a little.
            float inset = std::min(w, h) * 0.03f;
            // A 200 by 100 button loses 3 pixels on each side and becomes 194 by 94. Everything
            // drawn below for this object uses the smaller rect.
            x += inset;
            y += inset;
            w -= 2 * inset;
            h -= 2 * inset;
        } else {
            state = button->normal_color;
        }
    }

    if (const Image* img = o->get<Image>(); img != nullptr && img->enabled()) {
        float fill = std::clamp(img->fill_amount, 0.0f, 1.0f);
        // A slider's "Fill" child follows the slider's value on top of its own amount: 0.5 with a
        // slider at 0.4 fills 0.2 of the width.
        if (o->parent() != nullptr && o->name == "Fill") {
            if (const Slider* s = o->parent()->get<Slider>()) fill *= s->normalized();
        }
        UiBatcher::Color c = tint(img->color, state);
        float fw = w * fill;
        if (fw > 0.0f) {
            const Texture* sprite = textures.sprite(img->sprite);
            if (sprite != nullptr) {
                // The texture's right edge is cut at the same fraction as the rect, so a partly
                // filled sprite is cropped, not squeezed.
                batcher_.image(x, y, fw, h, *sprite, c, 0, 0, fill, 1);
            } else if (img->corner_radius > 0) {
                batcher_.rounded_rect(x, y, fw, h, img->corner_radius * scale, c);
            } else {
                batcher_.rect(x, y, fw, h, c);
            }
        }
    }

    // A part's picture fills its rect, over the image's plain tile.
    if (const PartPicture* p = o->get<PartPicture>(); p != nullptr && pictures_ != nullptr) {
        // Drawn into a frame buffer: its first row is the bottom one.
        if (const Texture* picture = pictures_->texture(*p))
            batcher_.image(x, y, w, h, *picture, tint(Color::white(), state), 0, 1, 1, 0);
    }

    if (const MinimapView* map = o->get<MinimapView>(); map != nullptr && map->enabled())
        MinimapPainter::draw(batcher_, *map, x, y, w, h, scale);

    if (const Slider* s = o->get<Slider>(); s != nullptr && s->enabled()) {
        // With a "Fill" child the bar is painted as that child's image; drawing it here too would
        // double it.
        bool has_fill = o->find_child("Fill") != nullptr;
        float v = std::clamp(s->normalized(), 0.0f, 1.0f);
        if (!has_fill) batcher_.rounded_rect(x, y, w * v, h, h * 0.5f, {1.0f, 0.76f, 0.15f, 1});
        if (s->interactable) {
            // The knob is 90% of the bar's height but at least 8 canvas units: at scale 1, a
            // height of 40 gives 36 and a height of 6 gives 8. It is centred on the value, so half
            // of it overhangs at either end.
            float r = std::max(h * 0.9f, 8.0f * scale);
            batcher_.rounded_rect(x + w * v - r * 0.5f, y + h * 0.5f - r * 0.5f, r, r, r * 0.5f,
                                  {1, 1, 1, 1});
        }
    }

    if (const Text* t = o->get<Text>(); t != nullptr && t->enabled() && !t->text.empty()) {
        TextPainter& painter = t->bold && have_bold_ ? bold_ : regular_;
        UiBatcher::Color c{t->color.r, t->color.g, t->color.b, t->color.a};
        painter.draw(batcher_, t->text, x, y, w, h, text_style(*t, scale), c);
    }
}

}  // namespace fl::render
