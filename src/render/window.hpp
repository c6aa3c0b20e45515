#pragma once

#include <string>

#include "render/window_options.hpp"

struct SDL_Window;

namespace fl::render {

/// The SDL window with its OpenGL 3.3 core context; loads the GL entry points.
class Window {
  public:
    enum class OpenResult { Ok, NoDisplay, Failed };

    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// On anything but Ok, `error` holds one line for the player.
    OpenResult open(const WindowOptions& options, const std::string& title, std::string& error);
    void close();
    void swap();

    /// Size of the GL back buffer in pixels (differs from the window size on high-DPI screens).
    void drawable_size(int& width, int& height) const;
    void window_size(int& width, int& height) const;
    const std::string& renderer_name() const { return renderer_; }
    /// The context is OpenGL ES 3.0 rather than desktop GL 3.3 core.
    bool es() const { return es_; }

  private:
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool sdl_video_ = false;
    bool es_ = false;
    std::string renderer_;
};

}  // namespace fl::render
