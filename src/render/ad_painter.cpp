#include "render/ad_painter.hpp"

#include "platform/ads/ad_screen.hpp"
#include "render/font.hpp"

namespace fl::render {

namespace {
UiBatcher::Color col(Color c) {
    return {c.r, c.g, c.b, c.a};
}
}  // namespace

bool AdPainter::init(ShaderProgram::Dialect dialect, std::string& error) {
    if (!batcher_.init(dialect, error) || !regular_.init("", error)) return false;
    std::string path = Font::find_default_font();
    auto at = path.rfind("DejaVuSans.ttf");
    std::string ignored;
    if (at != std::string::npos)
        have_bold_ = bold_.init(path.substr(0, at) + "DejaVuSans-Bold.ttf", ignored);
    return true;
}

void AdPainter::draw(const AdScreen& screen, int width, int height) {
    const auto& items = screen.draw_list();
    if (items.empty()) return;
    regular_.begin_frame();
    if (have_bold_) bold_.begin_frame();
    batcher_.begin(width, height);
    const float fh = static_cast<float>(height);
    for (const AdScreen::DrawItem& d : items) {
        // The screen's rects have their origin bottom-left; the batcher's is top-left.
        const float x = d.rect.x, w = d.rect.w, h = d.rect.h;
        const float y = fh - (d.rect.y + d.rect.h);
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
                s.best_fit_min = std::max(6.0f, d.text_size * 0.5f);
                s.best_fit_max = d.text_size;
                TextPainter& p = d.bold && have_bold_ ? bold_ : regular_;
                p.draw(batcher_, d.text, x, y, w, h, s, col(d.color));
                break;
            }
            case AdScreen::DrawItem::Kind::Picture:
                for (const PictureShape& s : d.picture) {
                    if (s.kind == PictureShape::Kind::Circle) {
                        float r = s.r * h;
                        batcher_.rounded_rect(x + s.x * w - r, y + s.y * h - r, 2 * r, 2 * r, r,
                                              col(s.color));
                    } else {
                        float sh = s.h * h;
                        batcher_.rounded_rect(x + s.x * w, y + s.y * h, s.w * w, sh, s.radius * sh,
                                              col(s.color));
                    }
                }
                break;
        }
    }
    batcher_.end();
}

}  // namespace fl::render
