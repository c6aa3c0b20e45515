/*
 * Hands an InputFeeder made-up SDL events and reads what they became from the Input it was built
 * on, so no window is opened. A frame runs in a fixed order: handle for its events, before_frame
 * with the frame time, the checks, then Input::end_frame and feeder.after_frame. Key and mouse
 * button changes are read right after handle, while touches and the accelerometer are read only
 * after before_frame.
 */
#include "render/input_feeder.hpp"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

namespace fl::render {
namespace {

// SDL gives finger positions as fractions of the window, 0 to 1 from the top left, so x and y are
// not pixels.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event key(Uint32 type, SDL_Keycode k) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = k;
    return e;
}

TEST(InputFeederTest, FingersBecomeTouchesInBottomLeftPixels) {
    Input input;
    InputFeeder feeder(input);
    feeder.set_sizes(640, 360, 1280, 720);  // a high-DPI window
    // Fractions scale by the 1280x720 drawable, not the 640x360 window, and y flips: 0.25 * 1280 =
    // 320 and (1 - 0.25) * 720 = 540.
    feeder.handle(finger(SDL_FINGERDOWN, 7, 0.25f, 0.25f));
    feeder.handle(finger(SDL_FINGERDOWN, 9, 0.75f, 0.5f));
    feeder.before_frame(0.016f);
    ASSERT_EQ(input.touch_count(), 2);
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Began);
    EXPECT_FLOAT_EQ(input.touches()[0].position.x, 320);
    EXPECT_FLOAT_EQ(input.touches()[0].position.y, 540);
    EXPECT_TRUE(input.button("Fire1"));
    input.end_frame();
    feeder.after_frame();

    feeder.handle(finger(SDL_FINGERMOTION, 7, 0.5f, 0.25f));
    // A lifted finger stays in the list for one more frame as Ended, so the count is still two.
    // The other moved from 0.25 to 0.5 of 1280 pixels, a delta of 320.
    feeder.handle(finger(SDL_FINGERUP, 9, 0.75f, 0.5f));
    feeder.before_frame(0.016f);
    ASSERT_EQ(input.touch_count(), 2);
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Moved);
    EXPECT_FLOAT_EQ(input.touches()[0].delta.x, 320);
    EXPECT_EQ(input.touches()[1].phase, TouchPhase::Ended);
    input.end_frame();
    feeder.after_frame();

    // With no new events the ended touch drops out and the resting finger turns Stationary. Its id
    // is 0, not SDL's 7.
    feeder.before_frame(0.016f);
    ASSERT_EQ(input.touch_count(), 1);
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Stationary);
    EXPECT_EQ(input.touches()[0].id, 0) << "ids stay stable while a finger is down";
}

TEST(InputFeederTest, KeysMapAndRepeatsAreIgnored) {
    const std::pair<SDL_Keycode, Key> keys[] = {
        {SDLK_ESCAPE, Key::Escape}, {SDLK_AC_BACK, Key::Escape},
        {SDLK_LEFT, Key::Left},     {SDLK_a, Key::A},
        {SDLK_w, Key::W},           {SDLK_p, Key::P},
        {SDLK_q, Key::Q},           {SDLK_e, Key::E},
        {SDLK_SPACE, Key::Space},   {SDLK_KP_ENTER, Key::Return},
        {SDLK_LALT, Key::LeftAlt},  {SDLK_LCTRL, Key::LeftControl}};
    for (auto [sdl, k] : keys) EXPECT_EQ(InputFeeder::map_key(sdl), k);
    EXPECT_FALSE(InputFeeder::map_key(SDLK_F1).has_value());

    Input input;
    InputFeeder feeder(input);
    feeder.handle(key(SDL_KEYDOWN, SDLK_RIGHT));
    EXPECT_TRUE(input.key_down(Key::Right));
    EXPECT_EQ(input.axis("Horizontal"), 1.0f);
    // Clears the key-down edge, so only the repeat event below could set it again.
    input.end_frame();
    SDL_Event repeat = key(SDL_KEYDOWN, SDLK_RIGHT);
    repeat.key.repeat = 1;
    feeder.handle(repeat);
    EXPECT_FALSE(input.key_down(Key::Right)) << "held keys go down once";
    feeder.handle(key(SDL_KEYUP, SDLK_RIGHT));
    EXPECT_TRUE(input.key_up(Key::Right));
}

TEST(InputFeederTest, QAndELeanTheDeviceGradually) {
    Input input;
    InputFeeder feeder(input);
    feeder.before_frame(0.1f);
    EXPECT_FLOAT_EQ(input.accelerometer().x, 0);
    EXPECT_FLOAT_EQ(input.accelerometer().z, -1) << "lying flat";
    feeder.handle(key(SDL_KEYDOWN, SDLK_e));
    feeder.before_frame(0.1f);
    float after_one = input.accelerometer().x;
    EXPECT_GT(after_one, 0);
    EXPECT_LT(after_one, 0.6f);
    // Two more seconds in steps of 0.1 are enough to reach the full lean, where it stops instead
    // of growing on.
    for (int i = 0; i < 20; ++i) feeder.before_frame(0.1f);
    EXPECT_NEAR(input.accelerometer().x, 0.6f, 1e-5f);
    Vec3 g = input.accelerometer();
    EXPECT_NEAR(g.x * g.x + g.y * g.y + g.z * g.z, 1.0f, 1e-5f) << "gravity stays 1 g";
    feeder.handle(key(SDL_KEYUP, SDLK_e));
    feeder.handle(key(SDL_KEYDOWN, SDLK_q));
    for (int i = 0; i < 20; ++i) feeder.before_frame(0.1f);
    EXPECT_NEAR(input.accelerometer().x, -0.6f, 1e-5f);
    // A real sensor wins over the keys.
    feeder.set_sensor_gravity({0.2f, -0.1f, -0.97f});
    // Q is still held and the lean stood at -0.6, yet one step gives the sensor's 0.2 exactly,
    // with no easing.
    feeder.before_frame(0.1f);
    EXPECT_FLOAT_EQ(input.accelerometer().x, 0.2f);
}

TEST(InputFeederTest, MousePointerIsFlippedAndScaled) {
    Input input;
    InputFeeder feeder(input);
    feeder.set_sizes(640, 360, 1280, 720);
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 10;
    e.button.y = 20;
    // The window is half the drawable's size, so x is 10 * 2 = 20 and y is 720 - 20 * 2 = 680.
    feeder.handle(e);
    EXPECT_FLOAT_EQ(input.pointer().x, 20);
    EXPECT_FLOAT_EQ(input.pointer().y, 680);
    EXPECT_TRUE(input.mouse_button_down(0));
    // Mouse events SDL makes up from touches are not a second pointer.
    e.type = SDL_MOUSEBUTTONUP;
    e.button.which = SDL_TOUCH_MOUSEID;
    feeder.handle(e);
    // The made-up release was dropped, so the real press still holds the button.
    EXPECT_TRUE(input.mouse_button(0));
}

}  // namespace
}  // namespace fl::render
