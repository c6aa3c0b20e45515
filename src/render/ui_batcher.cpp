/*
 * Turns 2D rectangles, images, glyphs and rounded panels into triangles and sends them to OpenGL
 * in batches. After a successful init, a frame runs from begin through the drawing calls to end.
 * Each shape ends up in quad, which appends six vertices to one shared list. The list holds
 * vertices for a single texture and coverage mode, so a change of either flushes it first, which
 * keeps shapes in the order they were submitted.
 */
#include "render/ui_batcher.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "render/gl_functions.hpp"

namespace fl::render {

namespace {

// Maps pixels to clip space and flips y: in an 800x600 viewport, pixel (0, 0) becomes (-1, 1), the
// top-left corner.
const char* kVertex = R"(
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform vec2 u_viewport;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    vec2 ndc = a_position / u_viewport * 2.0 - 1.0;
    gl_Position = vec4(ndc.x, -ndc.y, 0.0, 1.0);
}
)";

// In coverage mode only the red channel is read, and it scales alpha while the vertex colour stays
// as it is.
const char* kFragment = R"(
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
uniform int u_coverage;
layout(location = 0) out vec4 o_color;
void main() {
    vec4 t = texture(u_texture, v_uv);
    if (u_coverage == 1) {
        o_color = vec4(v_color.rgb, v_color.a * t.r);
    } else {
        o_color = v_color * t;
    }
}
)";

constexpr int kRoundedSize = 64;

}  // namespace

UiBatcher::~UiBatcher() {
    if (vao_ != 0 && gl.loaded()) {
        gl.DeleteVertexArrays(1, &vao_);
        gl.DeleteBuffers(1, &vbo_);
    }
}

bool UiBatcher::init(ShaderProgram::Dialect dialect, std::string& error) {
    if (!program_.build(kVertex, kFragment, dialect, error)) return false;
    const std::uint8_t white[4] = {255, 255, 255, 255};
    white_.create(1, 1, 4, white, false);

    // A soft-edged disc: its quarters are the corners, its middle row and column the edges.
    std::vector<std::uint8_t> px(kRoundedSize * kRoundedSize * 4, 255);
    float r = kRoundedSize / 2.0f;
    for (int y = 0; y < kRoundedSize; ++y) {
        for (int x = 0; x < kRoundedSize; ++x) {
            float dx = static_cast<float>(x) + 0.5f - r, dy = static_cast<float>(y) + 0.5f - r;
            float d = std::sqrt(dx * dx + dy * dy);
            // Alpha falls from 1 to 0 over the last pixel of the radius. At x=0, y=32 the distance
            // is about 31.5, so alpha is about 0.5 and stored as 126.
            float a = std::clamp(r - d, 0.0f, 1.0f);
            px[static_cast<std::size_t>((y * kRoundedSize + x) * 4 + 3)] =
                static_cast<std::uint8_t>(a * 255.0f);
        }
    }
    rounded_.create(kRoundedSize, kRoundedSize, 4, px.data(), true);

    gl.GenVertexArrays(1, &vao_);
    gl.GenBuffers(1, &vbo_);
    gl.BindVertexArray(vao_);
    // The buffer must be bound before the attribute pointers are set, because each pointer records
    // the buffer bound at that moment.
    gl.BindBuffer(GL_ARRAY_BUFFER, vbo_);
    constexpr auto stride = static_cast<GLsizei>(sizeof(Vertex));
    gl.EnableVertexAttribArray(0);
    gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
    gl.EnableVertexAttribArray(1);
    gl.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                           reinterpret_cast<const void*>(offsetof(Vertex, u)));
    gl.EnableVertexAttribArray(2);
    gl.VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                           reinterpret_cast<const void*>(offsetof(Vertex, r)));
    gl.BindVertexArray(0);
    return true;
}

void UiBatcher::begin(int viewport_width, int viewport_height) {
    width_ = viewport_width;
    height_ = viewport_height;
    draw_calls_ = 0;
    vertices_.clear();
    // A null texture never matches a real one, so the first quad sets both texture and coverage
    // mode, whatever the last frame left.
    texture_ = nullptr;
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_CULL_FACE);
    gl.Enable(GL_BLEND);
    // Alpha has its own factors so the target accumulates opacity: 0.5 drawn over 0.5 gives 0.75.
    gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    program_.use();
    program_.set("u_viewport", static_cast<float>(width_), static_cast<float>(height_));
    program_.set("u_texture", 0);
}

void UiBatcher::use_texture(const Texture* texture, bool coverage) {
    if (texture != texture_ || coverage != coverage_) {
        // Pending vertices belong to the old texture, so they are drawn before it is replaced.
        // Only the pointer is kept, so a texture must live until its batch is flushed.
        flush();
        texture_ = texture;
        coverage_ = coverage;
    }
}

void UiBatcher::quad(const Point corners[4], const Point uvs[4], const Texture* texture,
                     bool coverage, Color c) {
    // Invisible quads leave before the texture switch, so they don't split a batch.
    if (c.a <= 0.0f) return;
    use_texture(texture != nullptr ? texture : &white_, coverage);
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int i : order) {
        vertices_.push_back({corners[i].x, corners[i].y, uvs[i].x, uvs[i].y, c.r, c.g, c.b, c.a});
    }
}

void UiBatcher::image(float x, float y, float w, float h, const Texture& texture, Color color,
                      float u0, float v0, float u1, float v1) {
    const Point corners[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    const Point uvs[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    quad(corners, uvs, &texture, false, color);
}

void UiBatcher::rect(float x, float y, float w, float h, Color color) {
    image(x, y, w, h, white_, color);
}

void UiBatcher::glyph(float x, float y, float w, float h, const Texture& atlas, float u0, float v0,
                      float u1, float v1, Color color) {
    const Point corners[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    const Point uvs[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    quad(corners, uvs, &atlas, true, color);
}

void UiBatcher::rounded_rect(float x, float y, float w, float h, float radius, Color color) {
    // Limits the radius to half the shorter side: a 100x20 panel with radius 16 gets 10, and its
    // middle row has no height and is skipped below.
    radius = std::min({radius, w * 0.5f, h * 0.5f});
    if (radius < 1.0f) {
        rect(x, y, w, h, color);
        return;
    }
    // Nine slices: corners from the image's quarters, edges and middle stretched.
    const float xs[4] = {x, x + radius, x + w - radius, x + w};
    const float ys[4] = {y, y + radius, y + h - radius, y + h};
    // The repeated 0.5 makes the middle slices stretch the centre of the disc image.
    const float us[4] = {0, 0.5f, 0.5f, 1};
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
            image(xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j], rounded_, color, us[i], us[j],
                  us[i + 1], us[j + 1]);
        }
    }
}

void UiBatcher::flush() {
    if (vertices_.empty()) return;
    program_.use();
    program_.set("u_coverage", coverage_ ? 1 : 0);
    texture_->bind(0);
    gl.BindVertexArray(vao_);
    gl.BindBuffer(GL_ARRAY_BUFFER, vbo_);
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                  vertices_.data(), GL_STREAM_DRAW);
    gl.DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
    vertices_.clear();
    ++draw_calls_;
}

void UiBatcher::end() {
    // Without this last flush, the final batch would not be drawn.
    flush();
    gl.Disable(GL_SCISSOR_TEST);
    gl.BindVertexArray(0);
}

}  // namespace fl::render
