#include "render/texture.hpp"

#include <utility>

#include "render/gl_functions.hpp"

namespace fl::render {

Texture::~Texture() {
    release();
}

Texture::Texture(Texture&& other) noexcept {
    *this = std::move(other);
}

Texture& Texture::operator=(Texture&& other) noexcept {
    if (this != &other) {
        release();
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

void Texture::create(int width, int height, int channels, const std::uint8_t* pixels, bool smooth,
                     bool repeat, bool mipmaps) {
    if (id_ == 0) gl.GenTextures(1, &id_);
    width_ = width;
    height_ = height;
    channels_ = channels;
    gl.BindTexture(GL_TEXTURE_2D, id_);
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
    if (mipmaps && pixels != nullptr) gl.GenerateMipmap(GL_TEXTURE_2D);
}

void Texture::update(int x, int y, int width, int height, const std::uint8_t* pixels) {
    gl.BindTexture(GL_TEXTURE_2D, id_);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.TexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, channels_ == 1 ? GL_RED : GL_RGBA,
                     GL_UNSIGNED_BYTE, pixels);
}

void Texture::bind(int unit) const {
    gl.ActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
    gl.BindTexture(GL_TEXTURE_2D, id_);
}

}  // namespace fl::render
