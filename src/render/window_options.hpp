#pragma once

#include <string>
#include <vector>

namespace fl::render {

/// Command-line settings of a windowed run.
struct WindowOptions {
    /// Window sizes accepted on the command line; the driver may allow less (see Window::open).
    static constexpr int kMinSize = 64;
    static constexpr int kMaxSize = 8192;

    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    /// Accept SDL's offscreen driver (nothing visible) instead of treating it as no display.
    bool allow_offscreen = false;
    bool vsync = true;
    /// Ask for an OpenGL ES 3.0 context (phones; also tried when desktop GL 3.3 is missing).
    bool gles = false;
    bool mute = false;
    /// Write a PNG of frame `frames` to this file and stop.
    std::string screenshot;
    /// Stop after this many frames (0 = run until the window closes).
    int frames = 0;
    /// Timed clicks and key presses to replay.
    std::string script;
    /// Render this many frames as fast as possible and print the median frame time.
    int bench_frames = 0;
    /// The first frame the benchmark times (0: all but the first few, which build shaders):
    /// to time a stretch of play, such as the drive after a level's opening.
    int bench_from = 0;
    /// Seconds of game time per frame; 0 follows the clock. Screenshots, scripts and
    /// benchmarks default to 1/60 so that frame N always shows the same moment.
    double fixed_step = 0;

    /// Takes the window flags out of `args`, leaving everything else in `rest`, in order.
    /// Returns false with a one-line `error` on a malformed value.
    static bool parse(const std::vector<std::string>& args, WindowOptions& out,
                      std::vector<std::string>& rest, std::string& error);
};

}  // namespace fl::render
