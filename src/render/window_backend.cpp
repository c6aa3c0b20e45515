#include "render/window_backend.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <vector>

#if defined(__unix__)
#include <sys/resource.h>
#endif

#include "audio/audio_bridge.hpp"
#include "audio/audio_mixer.hpp"
#include "audio/audio_output.hpp"
#include "engine/rect_transform.hpp"
#include "engine/runtime.hpp"
#include "platform/ads/mobile_ads.hpp"
#include "render/ad_painter.hpp"
#include "render/gl_functions.hpp"
#include "render/input_feeder.hpp"
#include "render/input_script.hpp"
#include "render/part_pictures.hpp"
#include "render/script_player.hpp"
#include "render/ui_renderer.hpp"
#include "render/window.hpp"
#include "render/world_renderer.hpp"

namespace fl::render {

namespace {

long peak_rss_kb() {
#if defined(__unix__)
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) == 0) return usage.ru_maxrss;
#endif
    return 0;
}

// Without a sound card or sound server SDL's probing only fills the terminal with the sound
// library's complaints; skip it and stay silent.
bool audio_worth_trying() {
#if defined(__linux__) && !defined(__ANDROID__)
    if (std::getenv("SDL_AUDIODRIVER") != nullptr) return true;
    std::error_code ec;
    if (std::filesystem::exists("/dev/snd", ec)) return true;
    if (std::getenv("PULSE_SERVER") != nullptr) return true;
    if (const char* run = std::getenv("XDG_RUNTIME_DIR")) {
        std::string dir = run;
        if (std::filesystem::exists(dir + "/pulse/native", ec) ||
            std::filesystem::exists(dir + "/pipewire-0", ec))
            return true;
    }
    return false;
#else
    return true;
#endif
}

double percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    auto i = static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

}  // namespace

struct WindowBackend::Impl {
    WindowOptions options;
    Window window;
    WorldRenderer world;
    UiRenderer ui;
    PartPictures pictures;
    AdPainter ads;
    audio::AudioMixer mixer{44100};
    audio::AudioOutput audio;
    std::unique_ptr<audio::AudioBridge> bridge;
    SDL_Sensor* accelerometer = nullptr;
    int width = 0, height = 0;
    int last_cameras = 0;
    WindowBackend::Clock clock = [] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
};

namespace {
constexpr float kMaxGameStep = 0.25f;
}  // namespace

void WindowBackend::set_clock(Clock clock) {
    impl_->clock = std::move(clock);
}

WindowBackend::WindowBackend() : impl_(std::make_unique<Impl>()) {}

WindowBackend::~WindowBackend() {
    close();
}

void WindowBackend::close() {
    if (!impl_) return;
    impl_->audio.close();
    if (impl_->accelerometer != nullptr) {
        SDL_SensorClose(impl_->accelerometer);
        impl_->accelerometer = nullptr;
        SDL_QuitSubSystem(SDL_INIT_SENSOR);
    }
    impl_->window.close();
}

bool WindowBackend::es() const {
    return impl_->window.es();
}
int WindowBackend::width() const {
    return impl_->width;
}
int WindowBackend::height() const {
    return impl_->height;
}

WindowBackend::Status WindowBackend::open(const WindowOptions& options, std::string& error) {
    Impl& s = *impl_;
    s.options = options;
    // Frame N of a screenshot, scripted or benchmark run always shows the same moment.
    if (s.options.fixed_step <= 0 &&
        (!options.screenshot.empty() || !options.script.empty() || options.bench_frames > 0))
        s.options.fixed_step = 1.0 / 60.0;
    switch (s.window.open(options, "Fareline", error)) {
        case Window::OpenResult::Ok:
            break;
        case Window::OpenResult::NoDisplay:
            return Status::NoDisplay;
        case Window::OpenResult::Failed:
            return Status::Failed;
    }
    s.window.drawable_size(s.width, s.height);
    auto dialect = s.window.es() ? ShaderProgram::Dialect::Es : ShaderProgram::Dialect::Desktop;
    // The shadow map is fitted to what the camera sees within the shadows' reach, so 1024
    // texels a side make texels of 5 to 10 cm: under the soft edge's width, for a quarter
    // of the rasteriser's work on a 2048 map.
    if (!s.world.init(dialect, 1024, error) || !s.ui.init(dialect, error) ||
        !s.ads.init(dialect, error, &s.ui.regular_text(), s.ui.bold_text())) {
        s.window.close();
        return Status::Failed;
    }
    // Every shader is built by now. The compiler keeps its library of built-in functions
    // (6.6 MB in Mesa) until told to let it go, and what is freed here is what the first
    // frames' allocations reuse. A later build would make it again.
    if (gl.ReleaseShaderCompiler != nullptr) gl.ReleaseShaderCompiler();
    // Mesa's software rasterisers keep every triangle of a frame sorted into tiles until they
    // reuse the batch: a street of the first level held 31 MB so. Batches of 16000 triangles
    // hold some 14 MB at no cost in frame time; smaller ones save more but make the game
    // wait on the rasteriser threads several times a frame, which costs on a busy machine.
    const std::string& renderer = s.window.renderer_name();
    if (renderer.find("llvmpipe") != std::string::npos ||
        renderer.find("softpipe") != std::string::npos)
        s.world.scene().binning().set(16000, 2);
    s.world.scene().count_fragments(options.bench_frames > 0);
    bool sound = false;
    if (!options.mute) {
        std::string why = "no sound device found";
        sound = audio_worth_trying() && s.audio.open(s.mixer, why);
        if (!sound) std::fprintf(stderr, "fareline: playing without sound (%s)\n", why.c_str());
    }
    // Nothing to hear, nothing to make; otherwise the first frames draw while it is made.
    s.bridge = std::make_unique<audio::AudioBridge>(
        s.mixer,
        sound ? audio::AudioBridge::Sounds::InBackground : audio::AudioBridge::Sounds::None);
    if (SDL_InitSubSystem(SDL_INIT_SENSOR) == 0) {
        for (int i = 0; i < SDL_NumSensors(); ++i) {
            if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) {
                s.accelerometer = SDL_SensorOpen(i);
                break;
            }
        }
        if (s.accelerometer == nullptr) SDL_QuitSubSystem(SDL_INIT_SENSOR);
    }
    return Status::Ok;
}

void WindowBackend::render(Runtime& runtime) {
    Impl& s = *impl_;
    // Into their own frame buffers first, so the frame's draw-call count stays the world's.
    s.pictures.draw(runtime, s.world);
    s.last_cameras = s.world.draw(runtime, s.width, s.height);
    s.ui.draw(runtime, s.world.textures(), s.width, s.height, &s.pictures);
    // The ad SDK's screen lies above everything the game draws.
    if (const MobileAds* ads = MobileAds::of(runtime)) s.ads.draw(ads->screen(), s.width, s.height);
}

Screenshot WindowBackend::capture() const {
    return Screenshot::capture(impl_->width, impl_->height);
}

int WindowBackend::run(Runtime& runtime) {
    Impl& s = *impl_;
    using Steady = std::chrono::steady_clock;
    InputFeeder feeder(runtime.input());
    InputScript script;
    if (!s.options.script.empty()) {
        std::string error;
        if (!script.load(s.options.script, error)) {
            std::fprintf(stderr, "fareline: %s\n", error.c_str());
            return 1;
        }
    }
    ScriptPlayer player(std::move(script), feeder, runtime);
    // A scripted run takes its pointer, touches, keys and tilt from the script alone. The
    // window system moves the pointer too, whenever another window on the display opens or
    // closes over this one: landing between a scripted press and its release, that drops
    // the click. Closing the window still ends the run.
    const bool scripted = !s.options.script.empty();
    int status = 0;
    const int frame_budget = s.options.bench_frames > 0 ? s.options.bench_frames : s.options.frames;
    const bool pace = s.options.fixed_step == 0;
    std::vector<double> frame_ms;
    bool stop = false;
    int frame = 0;
    double elapsed = 0;
    runtime.time().maximum_delta_time = std::min(runtime.time().maximum_delta_time, kMaxGameStep);
    double last = s.clock();

    while (!stop) {
        auto frame_start = Steady::now();
        int ww = 0, wh = 0;
        s.window.window_size(ww, wh);
        s.window.drawable_size(s.width, s.height);
        feeder.set_sizes(ww, wh, s.width, s.height);
        runtime.app().set_screen_size(s.width, s.height);

        SDL_Event e;
        while (SDL_PollEvent(&e) != 0) {
            if (e.type == SDL_QUIT) runtime.quit();
            if (scripted) continue;
            if (e.type == SDL_SENSORUPDATE && s.accelerometer != nullptr) {
                // The sensor reports the push against gravity in m/s^2; the game wants
                // gravity in g.
                feeder.set_sensor_gravity({-e.sensor.data[0] / SDL_STANDARD_GRAVITY,
                                           -e.sensor.data[1] / SDL_STANDARD_GRAVITY,
                                           -e.sensor.data[2] / SDL_STANDARD_GRAVITY});
            }
            feeder.handle(e);
        }
        player.before_frame(elapsed, frame);

        double dt = s.options.fixed_step;
        if (dt <= 0) {
            // Unclamped: real-time waits keep to the wall clock after a stall; the runtime
            // clamps game time itself.
            const double now = s.clock();
            dt = std::max(0.0, now - last);
            last = now;
        }
        feeder.before_frame(static_cast<float>(dt));
        runtime.frame(dt);
        feeder.after_frame();
        s.bridge->update(runtime, std::min(static_cast<float>(dt), kMaxGameStep));
        render(runtime);
        ++frame;
        elapsed += dt;

        std::vector<std::string> shots;
        if (std::string asked = player.take_screenshot(); !asked.empty()) shots.push_back(asked);
        if (frame_budget > 0 && frame == frame_budget && !s.options.screenshot.empty())
            shots.push_back(s.options.screenshot);
        if (!shots.empty()) {
            Screenshot shot = capture();
            for (const auto& file : shots) {
                if (!shot.write_png(file)) {
                    std::fprintf(stderr, "fareline: cannot write %s\n", file.c_str());
                    status = 1;
                }
            }
        }
        if (s.options.bench_frames > 0) gl.Finish();
        s.window.swap();
        double ms = std::chrono::duration<double, std::milli>(Steady::now() - frame_start).count();
        // Frames while a scene loads show no camera; they say nothing about drawing speed.
        if (s.last_cameras > 0 && frame >= s.options.bench_from) frame_ms.push_back(ms);

        if (runtime.quitting()) stop = true;
        if (frame_budget > 0 && frame >= frame_budget) stop = true;
        if (pace && ms < 16.0) SDL_Delay(static_cast<Uint32>(16.0 - ms));
    }

    // Names the scenes asked for that this backend cannot paint or play: worth a line for
    // whoever wrote the scene.
    auto report = [](const char* what, const std::set<std::string>& names) {
        if (names.empty()) return;
        std::string list;
        for (const auto& n : names) list += (list.empty() ? "" : ", ") + n;
        std::fprintf(stderr, "fareline: no %s named %s\n", what, list.c_str());
    };
    report("texture or sprite", s.world.textures().unknown());
    report("sound", s.bridge->unknown_clips());

    stats_.frames = frame;
    // The first frames build shaders, textures and glyphs; leave them out of the figures,
    // unless the run named where they start.
    const std::ptrdiff_t warming =
        s.options.bench_from > 0
            ? 0
            : std::min<std::ptrdiff_t>(10, static_cast<std::ptrdiff_t>(frame_ms.size()) / 4);
    std::vector<double> steady(frame_ms.begin() + warming, frame_ms.end());
    stats_.median_ms = percentile(steady, 0.5);
    stats_.p95_ms = percentile(steady, 0.95);
    stats_.p99_ms = percentile(steady, 0.99);
    stats_.peak_rss_kb = peak_rss_kb();
    if (s.options.bench_frames > 0) {
        std::printf(
            "{\"event\":\"bench\",\"frames\":%d,\"measured\":%zu,\"width\":%d,\"height\":%d,"
            "\"median_ms\":%.2f,\"p95_ms\":%.2f,\"p99_ms\":%.2f,\"peak_rss_mb\":%.1f,\"meshes\":%"
            "zu,"
            "\"draw_calls\":%d,\"triangles\":%ld,\"fragments\":%ld,\"renderer\":\"%s\"}\n",
            frame, steady.size(), s.width, s.height, stats_.median_ms, stats_.p95_ms, stats_.p99_ms,
            static_cast<double>(stats_.peak_rss_kb) / 1024.0, s.world.items_last_frame(),
            s.world.scene().draw_calls(), s.world.scene().triangles(), s.world.scene().fragments(),
            s.window.renderer_name().c_str());
        std::fflush(stdout);
    }
    return player.failed() ? 1 : status;
}

}  // namespace fl::render
