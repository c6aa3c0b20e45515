#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "render/scene_renderer.hpp"
#include "render/screenshot.hpp"
#include "render/window.hpp"

namespace fl::render::test {

/// Opens one small GL window per test (or SDL's offscreen surface when there is no
/// display) and offers a read-back of the frame.
class GlFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        WindowOptions options;
        options.width = width;
        options.height = height;
        options.allow_offscreen = true;
        options.vsync = false;
        std::string error;
        if (window.open(options, "fareline test", error) != Window::OpenResult::Ok) {
            GTEST_SKIP() << "no GL context: " << error;
        }
        window.drawable_size(width, height);
    }

    Screenshot grab() { return Screenshot::capture(width, height); }

    /// From `from` toward `at` over the whole window: 60 degrees high, the near plane at 0.3 m.
    SceneRenderer::View look(Vec3 from, Vec3 at, float far, Vec3 up = {0, 1, 0}) const {
        SceneRenderer::View view;
        view.position = from;
        view.view = Mat4::look_at(from, at, up);
        view.projection = Mat4::perspective(60, float(width) / float(height), 0.3f, far);
        view.viewport[2] = width;
        view.viewport[3] = height;
        return view;
    }

    /// The pixel of `shot` where `view` sees the point `world`.
    const std::uint8_t* seen(const Screenshot& shot, const SceneRenderer::View& view,
                             Vec3 world) const {
        const Vec3 ndc = (view.projection * view.view).project(world);
        const int x = static_cast<int>((ndc.x * 0.5f + 0.5f) * float(width));
        const int y = static_cast<int>((0.5f - ndc.y * 0.5f) * float(height));
        return shot.pixel(x, y);
    }

    /// Saves the frame when FARELINE_TEST_SHOTS names a folder, for looking at by eye.
    void keep(const Screenshot& shot, const std::string& name) {
        if (const char* dir = std::getenv("FARELINE_TEST_SHOTS")) {
            shot.write_png(std::string(dir) + "/" + name + ".png");
        }
    }

    int width = 320;
    int height = 180;
    Window window;
};

}  // namespace fl::render::test
