#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fl::render {

/// An RGBA image read back from the frame buffer, top row first.
class Screenshot {
  public:
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    /// Reads the current back buffer (call before swapping).
    static Screenshot capture(int width, int height);
    static bool read_png(const std::string& path, Screenshot& out);
    bool write_png(const std::string& path) const;

    const std::uint8_t* pixel(int x, int y) const {
        return rgba.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                              static_cast<std::size_t>(x)) *
                                 4;
    }
};

}  // namespace fl::render
