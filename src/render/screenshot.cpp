/*
 * Copies the frame buffer into a tightly packed RGBA image with the top row first, and moves such
 * images to and from PNG files. Captured and loaded pictures share that layout, four bytes to a
 * pixel, so code that reads one can read the other.
 */
#include "render/screenshot.hpp"

#include <algorithm>

#include "render/gl_functions.hpp"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image.h>
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace fl::render {

Screenshot Screenshot::capture(int width, int height) {
    Screenshot shot;
    shot.width = width;
    shot.height = height;
    shot.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, shot.rgba.data());
    // GL rows run bottom-up.
    auto row = static_cast<std::size_t>(width) * 4;
    // Each row of one half changes places with its mirror: with a height of 5, rows 0 and 4, then
    // 1 and 3, while row 2 stays.
    for (int y = 0; y < height / 2; ++y) {
        std::swap_ranges(shot.rgba.begin() + static_cast<std::ptrdiff_t>(y * row),
                         shot.rgba.begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
                         shot.rgba.begin() + static_cast<std::ptrdiff_t>((height - 1 - y) * row));
    }
    // Whatever alpha drawing left in the buffer would otherwise make parts of the PNG see-through.
    for (std::size_t i = 3; i < shot.rgba.size(); i += 4) shot.rgba[i] = 255;
    return shot;
}

bool Screenshot::write_png(const std::string& path) const {
    if (width <= 0 || height <= 0) return false;
    return stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

bool Screenshot::read_png(const std::string& path, Screenshot& out) {
    int w = 0, h = 0, n = 0;
    // The final 4 asks for RGBA whatever the file holds, so the size below never depends on `n`.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (data == nullptr) return false;
    out.width = w;
    out.height = h;
    out.rgba.assign(data, data + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    stbi_image_free(data);
    return true;
}

}  // namespace fl::render
