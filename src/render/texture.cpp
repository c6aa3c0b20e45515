/*
 * Owns one OpenGL texture name and the size and channel count of its image. create() makes or
 * replaces the image and can build its mipmaps on the CPU, update() overwrites a rectangle and
 * bind() selects it for drawing. Moving hands the name over, so one object at a time deletes it.
 * These calls need the GL functions loaded and change the current texture binding.
 */
#include "render/texture.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "render/gl_functions.hpp"

namespace fl::render {

namespace {

// The next smaller mipmap level: each texel the mean of the 2x2 texels it covers (an odd last
// row or column is repeated), rounded to nearest.
std::vector<std::uint8_t> half_level(const std::uint8_t* src, int w, int h, int channels, int& nw,
                                     int& nh) {
    // Sides halve rounding down but never reach 0: 5x1 becomes 2x1, then 1x1.
    nw = w > 1 ? w / 2 : 1;
    nh = h > 1 ? h / 2 : 1;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(nw) * nh * channels);
    for (int y = 0; y < nh; ++y) {
        const int y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
        for (int x = 0; x < nw; ++x) {
            // The clamp takes effect when a side is 1: both samples are then texel 0, which counts
            // twice.
            const int x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
            for (int c = 0; c < channels; ++c) {
                const auto at = [&](int px, int py) {
                    return static_cast<int>(
                        src[(static_cast<std::size_t>(py) * w + px) * channels + c]);
                };
                const int sum = at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1);
                // Adding 2 rounds to nearest: a sum of 10 gives 3, a sum of 9 gives 2.
                out[(static_cast<std::size_t>(y) * nw + x) * channels + c] =
                    static_cast<std::uint8_t>((sum + 2) / 4);
            }
        }
    }
    return out;
}

}  // namespace

Texture::~Texture() {
    release();
}

// Members have their defaults by now, so id_ is 0 and the release() inside the assignment has
// nothing to delete.
Texture::Texture(Texture&& other) noexcept {
    *this = std::move(other);
}

Texture& Texture::operator=(Texture&& other) noexcept {
    if (this != &other) {
        release();
        // Leaving 0 behind keeps the moved-from object's destructor from deleting the texture now
        // owned here.
        id_ = std::exchange(other.id_, 0u);
        width_ = other.width_;
        height_ = other.height_;
        channels_ = other.channels_;
    }
    return *this;
}

void Texture::release() {
    if (id_ != 0 && gl.loaded()) gl.DeleteTextures(1, &id_);
    id_ = 0;
}

// An existing name is reused, so id() stays the same when the image is replaced.
void Texture::create(int width, int height, int channels, const std::uint8_t* pixels, bool smooth,
                     bool repeat, bool mipmaps) {
    if (id_ == 0) gl.GenTextures(1, &id_);
    width_ = width;
    height_ = height;
    channels_ = channels;
    gl.BindTexture(GL_TEXTURE_2D, id_);
    // Rows are tightly packed. With GL's default alignment of 4, a one-channel image 5 wide would
    // be read as 8 bytes per row.
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLenum format = channels == 1 ? GL_RED : GL_RGBA;
    GLint internal = channels == 1 ? GL_R8 : GL_RGBA8;
    gl.TexImage2D(GL_TEXTURE_2D, 0, internal, width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
    GLint mag = smooth ? GL_LINEAR : GL_NEAREST;
    GLint min = mipmaps ? GL_LINEAR_MIPMAP_LINEAR : mag;
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
    GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    if (mipmaps && pixels != nullptr) {
        // Made here rather than by the driver: a software driver's mipmap pass compiles
        // shaders of its own on every start, which cost more than the whole start-up's drawing.
        std::vector<std::uint8_t> level;
        const std::uint8_t* src = pixels;
        int w = width, h = height;
        // Runs down to 1x1, because GL samples a mipmapped texture properly only when its chain of
        // levels is complete.
        for (int i = 1; w > 1 || h > 1; ++i) {
            int nw = 0, nh = 0;
            // src may point into the old level; it is read in full before the assignment replaces
            // that buffer, and must then be pointed at the new one.
            level = half_level(src, w, h, channels, nw, nh);
            gl.TexImage2D(GL_TEXTURE_2D, i, internal, nw, nh, 0, format, GL_UNSIGNED_BYTE,
                          level.data());
            src = level.data();
            w = nw;
            h = nh;
        }
    }
}

// Writes level 0 only, and the rectangle must lie inside the image made by create().
void Texture::update(int x, int y, int width, int height, const std::uint8_t* pixels) {
    gl.BindTexture(GL_TEXTURE_2D, id_);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.TexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, channels_ == 1 ? GL_RED : GL_RGBA,
                     GL_UNSIGNED_BYTE, pixels);
}

// The unit stays active afterwards, so a later create() or update() binds its texture there.
void Texture::bind(int unit) const {
    gl.ActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
    gl.BindTexture(GL_TEXTURE_2D, id_);
}

}  // namespace fl::render
