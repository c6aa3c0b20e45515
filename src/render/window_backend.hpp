#pragma once

#include <functional>
#include <memory>
#include <string>

#include "render/screenshot.hpp"
#include "render/window_options.hpp"

namespace fl {
class Runtime;
}

namespace fl::render {

/// The windowed front of the runtime: opens the window, then runs the frame loop (SDL input
/// in, runtime frame, 3D view, canvases, audio out) until the game quits or the window
/// closes. `--screenshot`, `--frames`, `--script` and `--bench-frames` are handled here.
///
///     WindowBackend backend;
///     if (backend.open(options, error) != WindowBackend::Status::Ok) { ...; return 1; }
///     runtime.app().set_screen_size(backend.width(), backend.height());
///     ... load the first scene ...
///     return backend.run(runtime);
class WindowBackend {
  public:
    enum class Status { Ok, NoDisplay, Failed };

    struct Stats {
        int frames = 0;
        double median_ms = 0;
        double p95_ms = 0;
        double p99_ms = 0;
        long peak_rss_kb = 0;
    };

    WindowBackend();
    ~WindowBackend();
    WindowBackend(const WindowBackend&) = delete;
    WindowBackend& operator=(const WindowBackend&) = delete;

    /// On failure `error` holds one line for the player (for NoDisplay it suggests
    /// --headless).
    Status open(const WindowOptions& options, std::string& error);
    void close();

    /// Whether drawing goes through OpenGL ES 3.0 rather than desktop GL.
    bool es() const;

    /// Drawable size in pixels.
    int width() const;
    int height() const;

    /// Runs until the runtime quits, the window is closed or the frame budget ends.
    /// Returns the process exit status: 0, or 1 when a screenshot or script failed.
    int run(Runtime& runtime);

    /// The clock the frame loop reads, in seconds (a steady clock unless a test sets one).
    /// Real time follows it whatever the gap; game time moves on by a quarter second at most
    /// per frame, so a stall does not send the taxi through a wall.
    using Clock = std::function<double()>;
    void set_clock(Clock clock);

    /// Draws the runtime's current state once, without stepping it (tests).
    void render(Runtime& runtime);
    /// The frame just drawn (before it is shown).
    Screenshot capture() const;
    const Stats& stats() const { return stats_; }

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    Stats stats_;
};

}  // namespace fl::render
