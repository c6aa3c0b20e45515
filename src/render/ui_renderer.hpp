#pragma once

#include <string>
#include <vector>

#include "vehicle/control_scheme.hpp"

#include "render/text_layout.hpp"
#include "render/text_painter.hpp"
#include "render/texture_library.hpp"
#include "render/ui_batcher.hpp"

namespace fl {
class Runtime;
class GameObject;
class Text;
struct UiElement;
}  // namespace fl

namespace fl::render {

class PartPictures;

/// Draws the runtime's canvases over the 3D view, in the order the UI hit-tests in: images
/// (sprite or plain, rounded or square, filled in part), texts, buttons in their normal,
/// pressed and non-interactable looks, sliders, and the taxi's on-screen driving controls
/// with the canvas they belong to.
class UiRenderer {
  public:
    bool init(ShaderProgram::Dialect dialect, std::string& error);
    /// `pictures`, when given, fills the UI objects that carry a part picture.
    void draw(Runtime& runtime, TextureLibrary& textures, int width, int height,
              const PartPictures* pictures = nullptr);
    // How a UI text is set in its box at a canvas scale (pixels per canvas unit).
    static TextLayout::Style text_style(const Text& t, float scale);
    // Its painters, for others who set text in the same faces (each holds a font and an atlas).
    TextPainter& regular_text() { return regular_; }
    TextPainter* bold_text() { return have_bold_ ? &bold_ : nullptr; }

  private:
    void draw_element(const UiElement& e, TextureLibrary& textures, int height);
    void draw_controls(const std::vector<ControlWidget>& widgets, TextureLibrary& textures,
                       int width, int height);

    UiBatcher batcher_;
    TextPainter regular_;
    TextPainter bold_;
    bool have_bold_ = false;
    const PartPictures* pictures_ = nullptr;
};

}  // namespace fl::render
