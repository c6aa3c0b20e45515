#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/shader_program.hpp"
#include "render/texture.hpp"

namespace fl::render {

/// Collects 2D quads in pixel coordinates (origin top-left, y down) and draws them in as few
/// calls as the texture changes allow. Text samples an 8-bit coverage atlas; images sample
/// RGBA and are tinted by the colour.
class UiBatcher {
  public:
    struct Color {
        float r = 1, g = 1, b = 1, a = 1;
    };
    struct Point {
        float x, y;
    };

    UiBatcher() = default;
    ~UiBatcher();
    UiBatcher(const UiBatcher&) = delete;
    UiBatcher& operator=(const UiBatcher&) = delete;

    bool init(ShaderProgram::Dialect dialect, std::string& error);

    void begin(int viewport_width, int viewport_height);
    void rect(float x, float y, float w, float h, Color color);
    /// Arbitrary quad (corners clockwise on screen from top-left) with texture coordinates.
    void quad(const Point corners[4], const Point uvs[4], const Texture* texture, bool coverage,
              Color color);
    void image(float x, float y, float w, float h, const Texture& texture, Color color,
               float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1);
    /// A rounded panel drawn from the built-in rounded-corner image, corners `radius` px.
    void rounded_rect(float x, float y, float w, float h, float radius, Color color);
    /// Glyph quad from the coverage atlas.
    void glyph(float x, float y, float w, float h, const Texture& atlas, float u0, float v0,
               float u1, float v1, Color color);
    void end();

    int draw_calls() const { return draw_calls_; }
    const Texture& white() const { return white_; }

  private:
    struct Vertex {
        float x, y, u, v, r, g, b, a;
    };
    void flush();
    void use_texture(const Texture* texture, bool coverage);

    ShaderProgram program_;
    Texture white_;
    Texture rounded_;
    std::uint32_t vao_ = 0, vbo_ = 0;
    std::vector<Vertex> vertices_;
    const Texture* texture_ = nullptr;
    bool coverage_ = false;
    int width_ = 0, height_ = 0;
    int draw_calls_ = 0;
};

}  // namespace fl::render
