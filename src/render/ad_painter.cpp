/*
 * Draws the ad screen's item list over the current frame. Each draw() first groups the leading
 * items that carry a layer name into runs and gets a cached texture for each run, painting it on
 * first use. It then puts those textures on the frame, and paints the remaining items, with any
 * runs that got no texture, directly on top. Both routes share paint() and one batcher, so the
 * textures must be finished before the batch for the frame begins. Layers that go unused are freed
 * at the end of draw().
 */
#include "render/ad_painter.hpp"

#include <algorithm>

#include "render/font.hpp"
#include "render/gl_functions.hpp"

namespace fl::render {

namespace {
UiBatcher::Color col(Color c) {
    return {c.r, c.g, c.b, c.a};
}
// Layers nobody drew for this many frames are let go.
constexpr std::uint64_t kKeepFrames = 120;
}  // namespace

AdPainter::~AdPainter() {
    for (Layer& l : layers_) release(l);
}

// Frees the framebuffer and sets its name to 0, the mark by which draw() finds layers to erase.
// Releasing twice is harmless.
void AdPainter::release(Layer& l) {
    // After the window's context is gone there is nothing left to free.
    if (l.framebuffer != 0 && gl.loaded()) gl.DeleteFramebuffers(1, &l.framebuffer);
    l.framebuffer = 0;
}

// When a regular painter is passed in, the painter's own fonts are never set up, and a null bold
// means bold text is set in regular. Otherwise the regular font must load, while a missing bold
// one is tolerated.
bool AdPainter::init(ShaderProgram::Dialect dialect, std::string& error, TextPainter* regular,
                     TextPainter* bold) {
    if (!batcher_.init(dialect, error)) return false;
    if (regular != nullptr) {
        regular_ = regular;
        bold_ = bold;
        return true;
    }
    if (!own_regular_.init("", error)) return false;
    std::string path = Font::find_default_font();
    // The bold face is looked for beside the default font, by swapping the file name for
    // DejaVuSans-Bold.ttf. With any other default font, bold_ stays null.
    auto at = path.rfind("DejaVuSans.ttf");
    std::string ignored;
    if (at != std::string::npos &&
        own_bold_.init(path.substr(0, at) + "DejaVuSans-Bold.ttf", ignored))
        bold_ = &own_bold_;
    return true;
}

// Draws items in list order, so later ones cover earlier ones. The origin and height describe the
// target: 0, 0 and the frame height for the screen, or a view's own corner and height for its
// layer.
void AdPainter::paint(const Items& items, std::size_t begin, std::size_t end, float ox, float oy,
                      float height) {
    for (std::size_t i = begin; i < end; ++i) {
        const AdScreen::DrawItem& d = items[i];
        // The screen's rects have their origin bottom-left; the batcher's is top-left.
        const float x = d.rect.x - ox, w = d.rect.w, h = d.rect.h;
        // Measures from the top of the target to the item's top edge. With height 800, origin 0
        // and a rect at y 100 that is 50 high, y is 800 - 150 = 650.
        const float y = height - (d.rect.y - oy + d.rect.h);
        switch (d.kind) {
            case AdScreen::DrawItem::Kind::Panel:
                if (d.radius > 0) {
                    batcher_.rounded_rect(x, y, w, h, d.radius, col(d.color));
                } else {
                    batcher_.rect(x, y, w, h, col(d.color));
                }
                break;
            case AdScreen::DrawItem::Kind::Text: {
                TextLayout::Style s;
                s.size = d.text_size;
                s.horizontal =
                    d.align_left ? TextLayout::Horizontal::Left : TextLayout::Horizontal::Center;
                s.vertical = TextLayout::Vertical::Middle;
                s.best_fit = true;
                // Text may shrink to half its size but not below 6: size 20 can go down to 10, and
                // size 10 only to 6, since half would be 5.
                s.best_fit_min = std::max(6.0f, d.text_size * 0.5f);
                s.best_fit_max = d.text_size;
                TextPainter& p = d.bold && bold_ != nullptr ? *bold_ : *regular_;
                p.draw(batcher_, d.text, x, y, w, h, s, col(d.color));
                break;
            }
            case AdScreen::DrawItem::Kind::Picture:
                for (const PictureShape& s : d.picture) {
                    if (s.kind == PictureShape::Kind::Circle) {
                        // Positions scale with both sides of the box, but the radius with its
                        // height alone, so circles stay round in a wide banner: r 0.4 in a 320 by
                        // 50 box gives 20 pixels. A square whose corner radius is half its side is
                        // a circle.
                        float r = s.r * h;
                        batcher_.rounded_rect(x + s.x * w - r, y + s.y * h - r, 2 * r, 2 * r, r,
                                              col(s.color));
                    } else {
                        // The corner radius is a fraction of the shape's own height: h 0.5 in a
                        // box 50 high gives 25, and radius 0.2 then gives 5 pixels.
                        float sh = s.h * h;
                        batcher_.rounded_rect(x + s.x * w, y + s.y * h, s.w * w, sh, s.radius * sh,
                                              col(s.color));
                    }
                }
                break;
        }
    }
}

// Finds the texture for a run of items by layer name, or paints it now. A cached one is returned
// as it was painted, so changed content shows only under a new name. Returns null for a rect under
// one pixel wide or high, or when the framebuffer is incomplete; the caller then paints the run
// directly. The pointer holds only until layers_ next changes.
AdPainter::Layer* AdPainter::layer(const Items& items, std::size_t begin, std::size_t end,
                                   int width, int height) {
    const std::string& name = items[begin].layer;
    for (Layer& l : layers_) {
        if (l.name == name) {
            l.last_used = frame_;
            return &l;
        }
    }
    const Rect r = items[begin].rect;  // the view's own rect comes first
    const int w = static_cast<int>(r.w), h = static_cast<int>(r.h);
    if (w <= 0 || h <= 0) return nullptr;
    Layer l;
    l.name = name;
    l.last_used = frame_;
    l.texture.create(w, h, 4, nullptr, false);
    gl.GenFramebuffers(1, &l.framebuffer);
    gl.BindFramebuffer(GL_FRAMEBUFFER, l.framebuffer);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, l.texture.id(), 0);
    bool complete = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete) {
        regular_->begin_frame();
        if (bold_ != nullptr) bold_->begin_frame();
        gl.Viewport(0, 0, w, h);
        gl.ClearColor(0, 0, 0, 0);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        batcher_.begin(w, h);
        // Using the view's corner as origin puts its own rect at 0, 0 of the texture.
        paint(items, begin, end, r.x, r.y, static_cast<float>(h));
        batcher_.end();
    }
    // Goes back to the window's framebuffer and the full viewport on success and failure alike,
    // because the caller draws the frame next.
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.Viewport(0, 0, width, height);
    if (!complete) {
        release(l);
        return nullptr;
    }
    // Layer has no destructor that frees the framebuffer, so the moved-from local does not delete
    // it.
    layers_.push_back(std::move(l));
    return &layers_.back();
}

void AdPainter::draw(const AdScreen& screen, int width, int height) {
    ++frame_;
    const Items& items = screen.draw_list();
    const float fh = static_cast<float>(height);
    // Banner views come first, under everything else the SDK shows. Their layers are
    // opaque, so they go on the frame without blending: on a software renderer that halves
    // what a view costs.
    std::size_t layered = 0;
    while (layered < items.size() && !items[layered].layer.empty()) ++layered;
    std::vector<std::pair<std::size_t, Rect>> opaque;        // layer index, where
    std::vector<std::pair<std::size_t, std::size_t>> plain;  // items without a layer
    for (std::size_t i = 0; i < layered;) {
        // Finds the end of the run sharing one name: layers a, a, b give [0, 2) and [2, 3).
        std::size_t j = i + 1;
        while (j < layered && items[j].layer == items[i].layer) ++j;
        if (Layer* l = layer(items, i, j, width, height)) {
            // An index is stored because a later layer() call may grow the vector and move its
            // elements.
            opaque.emplace_back(static_cast<std::size_t>(l - layers_.data()), items[i].rect);
        } else {
            plain.emplace_back(i, j);
        }
        i = j;
    }
    // Added last so that it lies above any banner runs, and added even when empty. More than one
    // entry in plain therefore means that some run got no layer.
    plain.emplace_back(layered, items.size());
    if (!opaque.empty()) {
        batcher_.begin(width, height);
        gl.Disable(GL_BLEND);
        // The texture was rendered with its origin at the bottom left, so its vertical coordinates
        // are swapped, 1 to 0, to show it upright.
        for (const auto& [index, r] : opaque)
            batcher_.image(r.x, fh - (r.y + r.h), r.w, r.h, layers_[index].texture, {1, 1, 1, 1}, 0,
                           1, 1, 0);
        batcher_.end();
        gl.Enable(GL_BLEND);
    }
    if (layered < items.size() || plain.size() > 1) {
        regular_->begin_frame();
        if (bold_ != nullptr) bold_->begin_frame();
        batcher_.begin(width, height);
        for (const auto& [begin, end] : plain) paint(items, begin, end, 0, 0, fh);
        batcher_.end();
    }
    // A layer last used in frame 10 is still kept in frame 130 and released in frame 131. This
    // comes after drawing, as the stored indices would not survive the erase.
    for (Layer& l : layers_)
        if (frame_ - l.last_used > kKeepFrames) release(l);
    std::erase_if(layers_, [](const Layer& l) { return l.framebuffer == 0; });
}

}  // namespace fl::render
