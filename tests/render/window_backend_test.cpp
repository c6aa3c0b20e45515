/*
 * Drives the window backend together with a real runtime and judges the outcome mostly by reading
 * pixels back from the captured picture. The shared fixture opens a backend, gives a runtime the
 * same screen size, and offers helpers that place meshes, step one frame and draw it. Tests about
 * looks build a scene, call the frame helper and count or sample colours. Tests about input send
 * SDL events or script lines through the feeder and count button clicks. Tests about the main loop
 * hand the runtime to the backend, which keeps stepping it until something quits.
 */
#include "render/window_backend.hpp"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/camera.hpp"
#include "engine/image.hpp"
#include "engine/light.hpp"
#include "engine/mesh_renderer.hpp"
#include "engine/modal_panel.hpp"
#include "engine/runtime.hpp"
#include "engine/slider.hpp"
#include "engine/ui_event_system.hpp"
#include "render/input_feeder.hpp"
#include "render/script_player.hpp"
#include "scenes/ui_builder.hpp"
#include "vehicle/driving_controls.hpp"
#include "vehicle/vehicle_controller.hpp"

namespace fl::render {
namespace {

// A street corner with a canvas over it, drawn through the real runtime.
class WindowBackendTest : public ::testing::Test {
  protected:
    // The options are set in the constructor, not in SetUp, so that a derived fixture can still
    // change them before the base SetUp opens the window.
    WindowBackendTest() {
        options.width = 640;
        options.height = 360;
        options.allow_offscreen = true;
        options.vsync = false;
        options.mute = true;
    }

    // The backend opens first because the runtime takes its screen size from it. GoogleTest calls
    // TearDown even after a skip here, so TearDown has to cope with a null runtime and an empty
    // path.
    void SetUp() override {
        std::string error;
        if (backend.open(options, error) != WindowBackend::Status::Ok)
            GTEST_SKIP() << "no GL context: " << error;
        // The process id in the name keeps test processes running at the same time out of each
        // other's files.
        dir = std::filesystem::temp_directory_path() /
              ("fareline-render-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        RuntimeOptions ro;
        ro.data_dir = dir.string();
        ro.in_memory_prefs = true;
        ro.headless = false;
        ro.log_to_stderr = false;
        runtime = std::make_unique<Runtime>(ro);
        runtime->app().set_screen_size(backend.width(), backend.height());
    }
    // The runtime goes before the directory it was given for its data. The error_code overload
    // reports a failed removal instead of throwing, so leftovers in the temporary directory don't
    // fail a test.
    void TearDown() override {
        runtime.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // The name serves both the object and its material. The object is returned so that callers can
    // go on to change its components, as the unlit and faded tests do.
    GameObject* mesh(const char* name, MeshShape shape, Vec3 pos, Vec3 scale, Color c,
                     const char* texture = "") {
        GameObject* o = runtime->create(name);
        o->local_position = pos;
        o->local_scale = scale;
        o->add<MeshRenderer>(make_shape(shape), make_material(name, c, texture));
        return o;
    }

    void street() {
        GameObject* cam = runtime->create("Main Camera");
        cam->local_position = {0, 6, -14};
        cam->look_at({0, 1, 0});
        cam->add<Camera>();
        GameObject* sun = runtime->create("Sun");
        sun->set_rotation(Quat::euler(50, 30, 0));
        // Setting NOSHADOW to any value, even an empty one, turns the sun's shadows off, because
        // only its presence is tested.
        sun->add<Light>()->shadows = std::getenv("NOSHADOW") == nullptr;
        mesh("Ground", MeshShape::Plane, {0, 0, 0}, {6, 1, 6}, Color::white(), "grass");
        // A box is centred on its position, so a height of 0.04 at y 0.02 spans 0 to 0.04. The top
        // lies just above the ground plane; two surfaces at the same height would compete for the
        // same pixels.
        mesh("Road", MeshShape::Box, {0, 0.02f, 0}, {8, 0.04f, 60}, Color::white(), "road");
        mesh("Block", MeshShape::Box, {-9, 4, 6}, {8, 8, 8}, Color::rgb(240, 200, 160), "building");
        mesh("Taxi", MeshShape::Box, {2, 0.8f, 0}, {1.8f, 1.2f, 4}, Color::rgb(255, 200, 0));
    }

    // The step is a fixed 1/60 second, so results don't depend on how fast the machine runs.
    // Drawing follows the step, so a change made before this call is in the next capture.
    void frame() {
        runtime->frame(1.0 / 60.0);
        backend.render(*runtime);
    }

    // Kept as a member so that a test can change an option, close the backend and open it again.
    WindowOptions options;
    WindowBackend backend;
    std::filesystem::path dir;
    std::unique_ptr<Runtime> runtime;
};

// The phone path: the same drawing through an OpenGL ES 3.0 context.
class EsBackendTest : public WindowBackendTest {
  protected:
    // The flag must be set before the base SetUp, which is where the context is made.
    void SetUp() override {
        options.gles = true;
        WindowBackendTest::SetUp();
    }
};

// Pictures are written only when FARELINE_TEST_SHOTS names a directory; an ordinary run leaves
// none behind.
void keep(const Screenshot& shot, const std::string& name) {
    if (const char* d = std::getenv("FARELINE_TEST_SHOTS"))
        shot.write_png(std::string(d) + "/" + name + ".png");
}

// Counts the matching pixels from x0, y0 up to but not including x1, y1, so 0, 0, 640, 50 covers
// 32000 pixels. Row 0 is the top of the picture. The predicate is a plain function pointer, so
// only lambdas without captures fit. The bounds aren't checked against the picture.
int count(const Screenshot& s, int x0, int y0, int x1, int y1, bool (*pred)(const std::uint8_t*)) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += pred(s.pixel(x, y)) ? 1 : 0;
    return n;
}

TEST_F(WindowBackendTest, DrawsWorldAndCanvasInScreenPixels) {
    street();
    GameObject* canvas = ui::canvas(*runtime, "Canvas");
    // Anchored to the top edge, the y offset counts upwards from there: a centre at -50 with a
    // height of 100 reaches from the edge down to 100 units, which is pixel rows 0 to 49.
    ui::panel(*runtime, canvas, "Banner", Place::anchored(0.5f, 1, 1280, 100, 0, -50),
              Color::rgb(20, 20, 60, 220), 0);
    ui::text(*runtime, canvas, "Title", Place::anchored(0.5f, 1, 1000, 100, 0, -50),
             "PICK UP THE PASSENGER", 48);
    auto* play =
        ui::button(*runtime, canvas, "Play", Place::at(640, 200, 300, 110), "PLAY", "play", [] {});
    Slider* slider = ui::slider(*runtime, canvas, "Progress", Place::at(640, 60, 800, 30));
    slider->set_value(0.5f);
    frame();
    auto shot = backend.capture();
    keep(shot, "backend_street");

    // The canvas scales 1280x720 units onto 640x360 pixels; the banner is the top 50 px.
    auto white = [](const std::uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; };
    // The banner is slightly see-through and the scene tints it, so this compares blue with red
    // instead of asking for an exact colour.
    auto navy = [](const std::uint8_t* p) { return p[2] > p[0] + 20 && p[0] < 60; };
    // Half of the area is enough, since the title's glyphs cover part of the banner.
    EXPECT_GT(count(shot, 0, 0, 640, 50, navy), 640 * 50 / 2);
    EXPECT_GT(count(shot, 100, 5, 540, 45, white), 300) << "title glyphs";
    // Play button: centre (320, 360 - 100) px, 150 x 55, amber with dark bold text.
    auto amber = [](const std::uint8_t* p) { return p[0] > 200 && p[1] > 150 && p[2] < 80; };
    auto dark = [](const std::uint8_t* p) { return p[0] < 70 && p[1] < 70 && p[2] < 70; };
    // The button spans columns 245 to 395 and rows 232 to 288. The counted area stays a few pixels
    // inside, so its edges play no part, and the label takes some of the 7000 pixels.
    EXPECT_GT(count(shot, 250, 235, 390, 285, amber), 3000);
    EXPECT_GT(count(shot, 250, 235, 390, 285, dark), 40) << "PLAY label";
    // Slider: 400 px wide at y = 330 px; the amber fill covers its left half only.
    EXPECT_GT(count(shot, 130, 325, 310, 335, amber), 1200);
    // The slider runs from column 120 to 520, so at 0.5 the fill ends at 320. The two counts stop
    // at 310 and start again at 330, leaving ten pixels on each side for the edge.
    EXPECT_EQ(count(shot, 330, 325, 510, 335, amber), 0);
    // 3D: the sky above the block, the yellow taxi on the road.
    const auto* sky = shot.pixel(600, 60);
    EXPECT_GT(sky[2], sky[0]);
    (void)play;
}

TEST_F(EsBackendTest, DrawsTheStreetThroughGles) {
    // Opening can succeed without giving an ES context, so the kind that was obtained is checked
    // before drawing.
    if (!backend.es()) GTEST_SKIP() << "this driver offers no OpenGL ES context";
    street();
    GameObject* canvas = ui::canvas(*runtime, "Canvas");
    ui::text(*runtime, canvas, "Title", Place::anchored(0.5f, 1, 1000, 100, 0, -50),
             "PICK UP THE PASSENGER", 48);
    frame();
    auto shot = backend.capture();
    keep(shot, "backend_street_es");
    auto white = [](const std::uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; };
    EXPECT_GT(count(shot, 100, 5, 540, 45, white), 300) << "title glyphs";
    const auto* sky = shot.pixel(600, 60);
    EXPECT_GT(sky[2], sky[0]);
    const auto* grass = shot.pixel(600, 300);
    EXPECT_GT(grass[1], grass[2]) << "lit grass in the foreground";
}

TEST_F(WindowBackendTest, ButtonLooksFollowState) {
    GameObject* canvas = ui::canvas(*runtime, "Canvas");
    auto* normal = ui::button(
        *runtime, canvas, "A", Place::at(320, 360, 300, 200), "", "a", [] {}, Color::white());
    auto* off = ui::button(
        *runtime, canvas, "B", Place::at(960, 360, 300, 200), "", "b", [] {}, Color::white());
    off->interactable = false;
    // The state is set directly on the button; no pointer event is involved, so this tests the
    // drawing alone.
    normal->pressed = true;
    frame();
    auto shot = backend.capture();
    keep(shot, "backend_buttons");
    // The centres at 320 and 960 units, 360 high, halve to pixels (160, 180) and (480, 180).
    const auto* pressed = shot.pixel(160, 180);
    const auto* disabled = shot.pixel(480, 180);
    // No camera: black behind. Pressed is the pressed tint, disabled half see-through grey.
    EXPECT_NEAR(pressed[0], 200, 6);
    // A grey of about 200 at half opacity over black comes out near 100.
    EXPECT_NEAR(disabled[0], 100, 8);
}

TEST_F(WindowBackendTest, MouseClickReachesButtonThroughFeeder) {
    GameObject* canvas = ui::canvas(*runtime, "Canvas");
    int clicks = 0;
    // Top-left quarter of the reference canvas.
    ui::button(*runtime, canvas, "Corner", Place::at(320, 540, 400, 200), "GO", "go",
               [&] { ++clicks; });
    InputFeeder feeder(runtime->input());
    feeder.set_sizes(640, 360, 640, 360);
    // Each event gets a whole frame of its own, in the order handle, before_frame, runtime frame,
    // after_frame. Press and release are thus seen in separate frames, as with a real click.
    auto send = [&](Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        // SDL marks mouse events it makes from touches with the id SDL_TOUCH_MOUSEID; 0 is not
        // that id, so this counts as a real mouse.
        e.button.which = 0;
        feeder.handle(e);
        feeder.before_frame(1 / 60.0f);
        runtime->frame(1.0 / 60.0);
        feeder.after_frame();
    };
    // Window y runs down: (160, 90) is inside the top-left button.
    send(SDL_MOUSEBUTTONDOWN, 160, 90);
    send(SDL_MOUSEBUTTONUP, 160, 90);
    EXPECT_EQ(clicks, 1);
    // The mirrored point at the bottom misses it.
    send(SDL_MOUSEBUTTONDOWN, 160, 270);
    send(SDL_MOUSEBUTTONUP, 160, 270);
    EXPECT_EQ(clicks, 1);
}

TEST_F(WindowBackendTest, ScriptClicksPressesAndHoldsKeysFrameByFrame) {
    runtime->create("Corner");  // a 3D object of the same name comes first in the scene
    GameObject* canvas = ui::canvas(*runtime, "Canvas");
    int clicks = 0;
    ui::button(*runtime, canvas, "Corner", Place::at(320, 540, 400, 200), "", "go",
               [&] { ++clicks; });
    InputScript script;
    std::string error;
    ASSERT_TRUE(
        script.parse("0 press Corner\n0 key P\nf2 click 160 90\nf3 keydown Up\n"
                     "f5 press Nowhere\nf6 screenshot end.png\n",
                     error))
        << error;
    InputFeeder feeder(runtime->input());
    feeder.set_sizes(640, 360, 640, 360);
    ScriptPlayer player(std::move(script), feeder, *runtime);
    Input& in = runtime->input();
    std::vector<std::string> shots;
    for (int f = 0; f < 8; ++f) {
        // Input is fed before the runtime steps. Key states can therefore be checked right after
        // this call, while clicks are counted only after the runtime's frame has delivered them.
        player.before_frame(f / 60.0, f);
        if (f == 0) {
            EXPECT_TRUE(in.key_down(Key::P));
        }
        if (f == 1) {
            EXPECT_TRUE(in.key_up(Key::P)) << "a key press lasts one frame";
        }
        if (f == 4) {
            EXPECT_TRUE(in.key(Key::Up)) << "held until its keyup";
        }
        // An empty name means that no screenshot is due in this frame.
        if (auto shot = player.take_screenshot(); !shot.empty()) shots.push_back(shot);
        runtime->frame(1.0 / 60.0);
        if (f == 1) {
            EXPECT_EQ(clicks, 1) << "press NAME clicks the object";
        }
    }
    EXPECT_EQ(clicks, 2) << "click X Y in window pixels hits the same button";
    // The failed press at frame 5 is remembered but doesn't stop the script: the screenshot at
    // frame 6 still arrives.
    EXPECT_TRUE(player.failed()) << "no object named Nowhere";
    EXPECT_EQ(shots, std::vector<std::string>{"end.png"});
    EXPECT_TRUE(player.finished());
}

// Another window closing over this one moves the pointer, in whatever frame the window
// system delivers it; between a scripted press and its release it would drop the click.
TEST_F(WindowBackendTest, AScriptedClickIsNotMovedByTheWindowSystemsPointer) {
    // Pushes a pointer motion in every update, so one falls between each press and its release.
    // The button covers columns 60 to 260 and rows 40 to 140, and (600, 340) is far outside it.
    struct StrayPointer : Behaviour {
        void update() override {
            SDL_Event e{};
            e.type = SDL_MOUSEMOTION;
            e.motion.x = 600;
            e.motion.y = 340;
            SDL_PushEvent(&e);
        }
    };
    GameObject* canvas = ui::canvas(*runtime, "Canvas");
    int clicks = 0;
    ui::button(*runtime, canvas, "Corner", Place::at(320, 540, 400, 200), "", "go",
               [&] { ++clicks; });
    runtime->create("Stray")->add<StrayPointer>();
    const auto file = (dir / "press.txt").string();
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // backend opens it. The quit at frame 8 leaves the second press time to be released, and lets
    // the run return.
    std::ofstream(file) << "f2 press Corner\nf5 press Corner\nf8 quit\n";
    // SetUp opened the backend without a script, so it is opened again with one. The runtime and
    // its scene stay as they are.
    backend.close();
    options.script = file;
    std::string error;
    ASSERT_EQ(backend.open(options, error), WindowBackend::Status::Ok) << error;
    EXPECT_EQ(backend.run(*runtime), 0);
    EXPECT_EQ(clicks, 2);
}

// Closing the window ends the game the way quitting does (the quit steps run) rather than
// leaving the loop running forever.
TEST_F(WindowBackendTest, ClosingTheWindowQuitsTheRun) {
    struct QuitProbe : Behaviour {
        // Points to a local of the test, which reads the result after the run.
        bool* quit;
        explicit QuitProbe(bool* q) : quit(q) {}
        void on_application_quit() override { *quit = true; }
    };
    bool quit = false;
    runtime->create("Probe")->add<QuitProbe>(&quit);
    SDL_Event e{};
    e.type = SDL_QUIT;
    // Queued before the run starts, so the loop meets it at once; this is why fewer than five
    // frames are expected.
    SDL_PushEvent(&e);
    EXPECT_EQ(backend.run(*runtime), 0);
    EXPECT_TRUE(quit);
    EXPECT_TRUE(runtime->quitting());
    EXPECT_LT(backend.stats().frames, 5);
}

// A two-second stall (a dragged window, a slow disk): real time keeps to the clock, so a
// real-time wait is over on the next frame; game time moves on by a quarter second only.
TEST_F(WindowBackendTest, RealTimeFollowsTheClockThroughAStall) {
    struct Probe : Behaviour {
        std::vector<float> real, game;
        std::uint64_t waited = 0;
        // Notes the number of the frame in which the wait ends, to be compared with the stalled
        // one.
        Routine wait_real() {
            co_await wait_real_seconds(1.5);
            waited = runtime().time().frame_count;
        }
        void start() override { start_routine(wait_real()); }
        void update() override {
            real.push_back(runtime().time().unscaled_delta_time);
            game.push_back(runtime().time().delta_time);
            if (real.size() == 4) runtime().quit();
        }
    };
    auto* probe = runtime->create("Probe")->add<Probe>();
    // Five readings make four frames, the first reading being the start: steps of 0.02, 0.02, 2.0
    // and 0.02. After the third step 2.04 seconds have passed, so the wait of 1.5 is over in frame
    // 3.
    const double ticks[] = {0, 0.02, 0.04, 2.04, 2.06};
    std::size_t tick = 0;
    // Readings beyond the last entry repeat it, so extra calls to the clock see time stand still
    // and never read past the array.
    backend.set_clock([&] { return ticks[std::min(tick++, std::size(ticks) - 1)]; });
    ASSERT_EQ(backend.run(*runtime), 0);
    ASSERT_EQ(probe->real.size(), 4u);
    EXPECT_NEAR(probe->real[1], 0.02f, 1e-5f);
    EXPECT_NEAR(probe->real[2], 2.0f, 1e-5f);
    EXPECT_NEAR(probe->game[2], 0.25f, 1e-5f);
    // The part of the stall that game time left out is dropped, not caught up in the following
    // frame.
    EXPECT_NEAR(probe->game[3], 0.02f, 1e-5f);
    EXPECT_EQ(probe->waited, 3u) << "the wait ends with the stalled frame";
}

TEST_F(WindowBackendTest, FadedObstacleLetsTheCarShowThrough) {
    GameObject* cam = runtime->create("Cam");
    cam->local_position = {0, 1, -10};
    cam->add<Camera>()->background = Color::black();
    mesh("Car", MeshShape::Box, {0, 1, 0}, {2, 2, 2}, Color::rgb(255, 0, 0));
    GameObject* wall =
        mesh("Wall", MeshShape::Box, {0, 1, -4}, {6, 6, 0.2f}, Color::rgb(0, 0, 255));
    Material& m = wall->get<MeshRenderer>()->material();
    // The value works as opacity, against its name: at 1 the wall hides the car, at 0 the red
    // shows through.
    const std::pair<float, bool> cases[] = {{1.0f, false}, {0.0f, true}};
    for (auto [transparency, red_visible] : cases) {
        m.set_float("_Transparency", transparency);
        frame();
        auto shot = backend.capture();
        const auto* p = shot.pixel(320, 170);
        EXPECT_EQ(p[0] > 60, red_visible) << "_Transparency " << transparency;
        EXPECT_GT(p[2], 40) << "the wall is still there";
    }
}

TEST_F(WindowBackendTest, DrivingControlsFollowTheHandAndGiveWayToAModalPanel) {
    GameObject* cam = runtime->create("Camera");
    cam->add<Camera>()->background = Color::black();
    GameObject* drive = ui::canvas(*runtime, "Drive", 2);
    VehicleController::make_taxi(*runtime->create("Taxi"))->controls_root = drive;
    auto white = [](const std::uint8_t* p) { return p[0] > 150 && p[1] > 150 && p[2] > 150; };
    // At 640x360 the wheel's rim spans 20..150 px from its side and 210..340 from the top.
    auto wheel_left = [&] { return count(backend.capture(), 20, 250, 150, 340, white); };
    // The mirror image of the left area: 640 - 150 = 490 and 640 - 20 = 620.
    auto wheel_right = [&] { return count(backend.capture(), 490, 250, 620, 340, white); };
    frame();
    EXPECT_GT(wheel_left(), 400);
    EXPECT_LT(wheel_right(), 40);
    DrivingControls::set_left_handed(true);
    frame();
    EXPECT_LT(wheel_left(), 40);
    EXPECT_GT(wheel_right(), 400);
    // A modal card on a higher canvas: the controls are not drawn through its dimming.
    GameObject* panels = ui::canvas(*runtime, "Panels", 10);
    // The card is 150 by 100 pixels in the middle, columns 245 to 395, so it doesn't reach the
    // counted area itself.
    ui::panel(*runtime, panels, "Card", Place::anchored(0.5f, 0.5f, 300, 200),
              Color::rgb(20, 28, 48))
        ->add<ModalPanel>();
    frame();
    // Not even dimmed: nothing but the black background shows there.
    auto lit = [](const std::uint8_t* p) { return p[0] > 30 || p[1] > 30 || p[2] > 30; };
    EXPECT_EQ(count(backend.capture(), 490, 250, 620, 340, lit), 0);
    // The setting is made by a static call, not on this test's runtime, so it is put back for the
    // tests that follow.
    DrivingControls::set_left_handed(false);
}

TEST_F(WindowBackendTest, CamerasDrawInDepthOrderAndCanvasesInSortingOrder) {
    // Unlit, so the colours read back exactly.
    mesh("Red", MeshShape::Box, {0, 0, 0}, {10, 10, 1}, Color::rgb(255, 0, 0))
        ->get<MeshRenderer>()
        ->material()
        .shader = "Unlit";
    // A hundred units from the red box, so each camera has only its own box in view.
    mesh("Green", MeshShape::Box, {100, 0, 0}, {1, 1, 1}, Color::rgb(0, 255, 0))
        ->get<MeshRenderer>()
        ->material()
        .shader = "Unlit";
    // Places the camera the given distance behind its target along z. With no rotation it looks
    // along positive z, which puts the target in the centre of the picture.
    auto camera = [&](const char* name, Vec3 at, float distance, float depth, bool clear) {
        GameObject* o = runtime->create(name);
        o->local_position = at - Vec3{0, 0, distance};
        auto* c = o->add<Camera>();
        c->depth = depth;
        c->clear_color_buffer = clear;
        c->background = Color::black();
        return c;
    };
    // Made in the wrong order on purpose: depth decides. The bottom camera fills the frame
    // with red; the top one adds the small green box in the middle.
    camera("Top", {100, 0, 0}, 6, 1, false);
    camera("Bottom", {0, 0, 0}, 3, -1, true);
    frame();
    auto shot = backend.capture();
    const auto* centre = shot.pixel(320, 180);
    EXPECT_GT(centre[1], 100);
    EXPECT_LT(centre[0], 60);
    // The top camera clears only depth: the red box of the bottom camera stays around it.
    const auto* side = shot.pixel(320 - 120, 180);
    EXPECT_GT(side[0], 100);

    // Two full-screen panels: the higher sorting order covers the other, whatever the
    // order they were made in.
    GameObject* high = ui::canvas(*runtime, "High", 5);
    ui::panel(*runtime, high, "Blue", Place::fill(), Color::rgb(0, 0, 255), 0);
    GameObject* low = ui::canvas(*runtime, "Low", 1);
    ui::panel(*runtime, low, "White", Place::fill(), Color::white(), 0);
    frame();
    shot = backend.capture();
    EXPECT_EQ(shot.pixel(10, 10)[2], 255);
    // Red decides here: blue reads 255 on both panels, but only the white one has any red.
    EXPECT_EQ(shot.pixel(10, 10)[0], 0);
}

TEST_F(WindowBackendTest, OverlayThatCatchesRaysSwallowsClicks) {
    GameObject* canvas = ui::canvas(*runtime, "Canvas");
    int clicks = 0;
    ui::button(*runtime, canvas, "Under", Place::at(640, 360, 400, 200), "", "under",
               [&] { ++clicks; });
    GameObject* overlay = ui::canvas(*runtime, "Loading", 10);
    GameObject* veil = ui::panel(*runtime, overlay, "Veil", Place::fill(), Color::clear(), 0);
    InputFeeder feeder(runtime->input());
    feeder.set_sizes(640, 360, 640, 360);
    auto tap = [&] {
        // Press and release each get their own frame, and the point (320, 180) is the centre of
        // the button at (640, 360) units.
        for (bool down : {true, false}) {
            SDL_Event e{};
            e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = 320;
            e.button.y = 180;
            feeder.handle(e);
            runtime->frame(1.0 / 60.0);
        }
    };
    tap();
    EXPECT_EQ(clicks, 0) << "an invisible ray-cast target still takes the touch";
    veil->get<Image>()->raycast_target = false;
    tap();
    EXPECT_EQ(clicks, 1);
    overlay->set_active(false);
    // Turned back on so that the inactive canvas alone explains why the next tap gets through.
    veil->get<Image>()->raycast_target = true;
    tap();
    EXPECT_EQ(clicks, 2);
}

}  // namespace
}  // namespace fl::render
