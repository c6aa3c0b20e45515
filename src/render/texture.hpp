#pragma once

#include <cstdint>

namespace fl::render {

/// A 2D GPU texture. Formats: 4 channels RGBA8 or 1 channel R8 (sampled as red).
class Texture {
  public:
    Texture() = default;
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    Texture(Texture&& other) noexcept;
    Texture& operator=(Texture&& other) noexcept;

    /// Creates or replaces the image. `pixels` may be null to allocate only.
    void create(int width, int height, int channels, const std::uint8_t* pixels, bool smooth = true,
                bool repeat = false, bool mipmaps = false);
    void update(int x, int y, int width, int height, const std::uint8_t* pixels);
    void bind(int unit) const;

    std::uint32_t id() const { return id_; }
    int width() const { return width_; }
    int height() const { return height_; }

  private:
    void release();

    std::uint32_t id_ = 0;
    int width_ = 0, height_ = 0, channels_ = 4;
};

}  // namespace fl::render
