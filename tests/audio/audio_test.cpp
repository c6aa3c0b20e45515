/*
 * Checks the sound code in three layers: the generated clips, the mixer that sums voices and music
 * into stereo frames, and the bridge that turns the state of audio sources in a running scene into
 * mixer voices. The synth and mixer tests need no scene and look at the samples themselves. The
 * bridge tests run a frame of the runtime, let the bridge look at the scene, and then ask the
 * mixer and bridge what is playing. No audio device is involved: time passes for the mixer only
 * when a test calls mix, so a voice's age is an exact number of frames.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "audio/audio_bridge.hpp"
#include "audio/audio_mixer.hpp"
#include "audio/sound_synth.hpp"
#include "engine/audio_source.hpp"
#include "engine/runtime.hpp"
#include "vehicle/vehicle_controller.hpp"

namespace fl::audio {
namespace {

// The output is interleaved stereo: two floats per frame, left then right, so out[0] and out[1]
// are the first frame.
std::vector<float> mix(AudioMixer& m, int frames) {
    std::vector<float> out(static_cast<std::size_t>(frames) * 2);
    m.mix(out.data(), frames);
    return out;
}

float peak(const std::vector<float>& v) {
    float p = 0;
    for (float s : v) p = std::max(p, std::fabs(s));
    return p;
}

TEST(SoundSynthTest, ClipsAreAudibleBoundedAndLoopsSeamless) {
    SoundSynth synth(44100);
    const std::pair<const char*, std::vector<float>> clips[] = {
        {"coin", synth.coin()},   {"door", synth.door()}, {"engine", synth.engine()},
        {"click", synth.click()}, {"horn", synth.horn()}, {"screech", synth.screech()},
        {"crash", synth.crash()}};
    for (const auto& [name, clip] : clips) {
        // At 44100 samples a second, 1000 samples are about 23 ms.
        EXPECT_GT(clip.size(), 1000u) << name;
        EXPECT_GT(peak(clip), 0.05f) << name;
        EXPECT_LE(peak(clip), 1.0f) << name;
    }
    // The engine loop joins end to start no harder than it steps anywhere inside.
    auto engine = synth.engine();
    // The largest step between neighbouring samples inside the clip is the yardstick for the seam.
    // A larger jump from the last sample to the first would be heard as a click on each round.
    float inner = 0;
    for (std::size_t i = 1; i < engine.size(); ++i)
        inner = std::max(inner, std::fabs(engine[i] - engine[i - 1]));
    EXPECT_LE(std::fabs(engine.front() - engine.back()), inner);
    // Unlike the effects, music comes as left and right samples in turn, so its size must be even
    // and is halved to get frames. Sixteen beats at this tempo last about 8.57 seconds.
    auto music = synth.music(4);
    EXPECT_EQ(music.size() % 2, 0u);
    // 4 bars of 4 beats at 112 bpm.
    EXPECT_NEAR(static_cast<double>(music.size() / 2) / 44100.0, 16 * 60.0 / 112.0, 0.01);
    EXPECT_GT(peak(music), 0.2f);
    EXPECT_LT(peak(music), 1.0f);
}

TEST(AudioMixerTest, VoicesEndLoopAndFollowPitch) {
    AudioMixer m(1000);
    // 100 samples at 1000 a second: the clip lasts 100 frames at normal pitch and 50 at double.
    auto clip = std::make_shared<const std::vector<float>>(100, 0.5f);
    int once = m.play(clip, 1.0f);
    int looped = m.play(clip, 0.5f, 1.0f, true);
    // A voice at volume 0 still counts and still runs to its end.
    int fast = m.play(clip, 0.0f, 2.0f);
    EXPECT_EQ(m.active_voices(), 3);
    mix(m, 60);
    EXPECT_FALSE(m.playing(fast)) << "double speed ends in half the frames";
    EXPECT_TRUE(m.playing(once));
    // After 120 frames in all, the single voice is past its 100 samples and the loop is 20 samples
    // into its second round, at 0.5 * 0.5 = 0.25.
    auto out = mix(m, 60);
    EXPECT_FALSE(m.playing(once));
    EXPECT_TRUE(m.playing(looped));
    EXPECT_NEAR(out.back(), 0.25f, 1e-5f) << "the loop carries on at its volume";
    m.stop(looped);
    EXPECT_EQ(m.active_voices(), 0);
    EXPECT_EQ(peak(mix(m, 10)), 0.0f);
    // No clip gives 0 instead of a voice number.
    EXPECT_EQ(m.play(nullptr, 1.0f), 0);

    // Panned hard left: nothing on the right.
    m.play(clip, 1.0f, 1.0f, false, -1.0f);
    auto panned = mix(m, 10);
    EXPECT_GT(panned[0], 0.4f);
    EXPECT_EQ(panned[1], 0.0f);
    // The sum is clipped, never wrapped.
    for (int i = 0; i < 5; ++i) m.play(clip, 1.0f);
    // The panned voice has used only 10 of its 100 samples, so the left side adds up to 0.5 + 5 *
    // 0.5 = 3.0 before it is limited.
    EXPECT_LE(peak(mix(m, 10)), 1.0f);
}

TEST(AudioMixerTest, ManySoundsAtOnceStayUnderClippingAndComeBackAfter) {
    SoundSynth synth(8000);
    AudioMixer m(8000);
    auto crash = std::make_shared<const std::vector<float>>(synth.crash());
    auto horn = std::make_shared<const std::vector<float>>(synth.horn());
    // Six horns and six crashes start on the same frame at full volume.
    for (int i = 0; i < 12; ++i) m.play(i % 2 ? crash : horn, 1.0f);
    auto loud = mix(m, 2000);
    // The bound lies below 1.0, so merely cutting the sum off at full scale would not pass.
    EXPECT_LE(peak(loud), 0.951f) << "turned down, not clipped flat";
    EXPECT_GT(peak(loud), 0.5f);
    // Once they are over, a lone horn plays at its own level again.
    mix(m, 8000);
    m.play(horn, 1.0f);
    const auto alone = mix(m, 2000);
    EXPECT_NEAR(peak(alone), peak(*horn), 0.02f);
}

TEST(AudioMixerTest, MutedMusicKeepsItsPlace) {
    // Frame i of the song holds i / 100 on both sides, so an output value tells which frame was
    // played.
    AudioMixer m(1000);
    std::vector<float> ramp;
    for (int i = 0; i < 100; ++i) {
        ramp.push_back(static_cast<float>(i) / 100);
        ramp.push_back(static_cast<float>(i) / 100);
    }
    m.set_music(AudioMixer::song(ramp));
    m.set_music_volume(0);
    // These 30 silent frames still move the song on, so the next one heard is frame 30, at 0.30.
    EXPECT_EQ(peak(mix(m, 30)), 0.0f);
    m.set_music_volume(1);
    auto out = mix(m, 1);
    EXPECT_NEAR(out[0], 0.30f, 1e-4f) << "16 bits are close enough";
    // 30 + 1 + 69 frames make exactly one round of 100, so the next frame is frame 0 again.
    mix(m, 69);
    EXPECT_NEAR(mix(m, 1)[0], 0.0f, 1e-4f) << "wraps to the start";
}

// Joins a real runtime to a mixer through the bridge. Preferences stay in memory, and the process
// id in the folder name keeps parallel runs apart.
class AudioBridgeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("fareline-audio-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        RuntimeOptions ro;
        ro.data_dir = dir.string();
        ro.in_memory_prefs = true;
        ro.log_to_stderr = false;
        rt = std::make_unique<Runtime>(ro);
    }
    void TearDown() override {
        // The runtime goes before the folder it was given is removed.
        rt.reset();
        std::filesystem::remove_all(dir);
    }
    AudioSource* source(const char* clip, bool loop) {
        GameObject* o = rt->create(clip);
        auto* s = o->add<AudioSource>();
        s->clip = clip;
        s->loop = loop;
        return s;
    }
    // The runtime steps first, so the bridge sees the scene as this frame left it.
    void frame() {
        rt->frame(1.0 / 60.0);
        bridge.update(*rt, 1 / 60.0f);
    }
    std::filesystem::path dir;
    std::unique_ptr<Runtime> rt;
    // Declared before the bridge, which works on it, so it is built first and destroyed last.
    AudioMixer mixer{44100};
    AudioBridge bridge{mixer};
};

TEST_F(AudioBridgeTest, OneShotsOutliveTheirObjectLoopsDoNot) {
    AudioSource* coin = source("coin", false);
    AudioSource* engine = source("engine", true);
    coin->play();
    engine->play();
    frame();
    EXPECT_EQ(mixer.active_voices(), 2);
    // The collected coin disappears at once; its chime plays on, the engine stops with its car.
    rt->destroy(coin->game_object());
    engine->game_object()->set_active(false);
    frame();
    // Nothing calls mix in this test, so the coin's voice cannot run out; the one voice that has
    // gone is the engine's.
    EXPECT_EQ(mixer.active_voices(), 1);
    // Replaying restarts the sound.
    engine->game_object()->set_active(true);
    engine->play();
    frame();
    EXPECT_EQ(mixer.active_voices(), 2);
    AudioSource* odd = source("trumpet", false);
    odd->play();
    frame();
    // A clip name without a sound is noted by the bridge and does not stop the frame.
    EXPECT_EQ(bridge.unknown_clips().count("trumpet"), 1u);
}

TEST_F(AudioBridgeTest, MusicFollowsItsSourceVolumeAndMute) {
    AudioSource* music = source("music", true);
    music->volume = 0.4f;
    // A music source that merely exists stays silent until play is called.
    frame();
    EXPECT_FALSE(bridge.music_playing());
    music->play();
    frame();
    EXPECT_TRUE(bridge.music_playing());
    EXPECT_FLOAT_EQ(mixer.music_volume(), 0.4f);
    EXPECT_EQ(bridge.music_track(), "music");
    // At the bus terminal the calmer tune takes over, and the first comes back after.
    AudioSource* terminal = source("terminal", true);
    terminal->play();
    // Both sources are playing now, and the terminal's tune wins over the music.
    frame();
    EXPECT_EQ(bridge.music_track(), "terminal");
    terminal->game_object()->set_active(false);
    frame();
    EXPECT_EQ(bridge.music_track(), "music");
    music->mute = true;
    frame();
    // Muting brings the music's volume to 0, though the source's own volume is still 0.4.
    EXPECT_FLOAT_EQ(mixer.music_volume(), 0.0f);
}

TEST_F(AudioBridgeTest, TheTaxiHumsWhileItExists) {
    GameObject* car = rt->create("Taxi");
    // The test itself never calls play: the hum comes with the active taxi and goes when it is
    // switched off.
    VehicleController::make_taxi(*car);
    frame();
    EXPECT_TRUE(bridge.taxi_engine_running());
    EXPECT_EQ(mixer.active_voices(), 1);
    car->set_active(false);
    frame();
    EXPECT_FALSE(bridge.taxi_engine_running());
    EXPECT_EQ(mixer.active_voices(), 0);
}

// Sounds made on a worker thread: silent and quiet about it until they are ready, then
// playing what is still asked for; a muted run never makes them and knows them all the same.
TEST_F(AudioBridgeTest, SoundsMadeInTheBackgroundPlayOnceReady) {
    AudioMixer later_mixer{44100};
    AudioBridge later{later_mixer, AudioBridge::Sounds::InBackground};
    AudioMixer muted_mixer{44100};
    AudioBridge muted{muted_mixer, AudioBridge::Sounds::None};
    AudioSource* engine = source("engine", true);
    AudioSource* music = source("music", true);
    engine->play();
    music->play();
    // The deadline ends the loop if the worker never finishes, and the assertion after it then
    // fails the test instead of hanging it.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!later.sounds_ready() && std::chrono::steady_clock::now() < give_up) {
        rt->frame(1.0 / 60.0);
        later.update(*rt, 1 / 60.0f);
        muted.update(*rt, 1 / 60.0f);
        // Asked again after the update, because the sounds may have become ready since the loop's
        // own check.
        if (!later.sounds_ready()) {
            EXPECT_EQ(later_mixer.active_voices(), 0);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(later.sounds_ready());
    rt->frame(1.0 / 60.0);
    later.update(*rt, 1 / 60.0f);
    muted.update(*rt, 1 / 60.0f);
    // The engine is the one voice; music is not counted among the voices.
    EXPECT_EQ(later_mixer.active_voices(), 1);
    EXPECT_EQ(later.music_track(), "music");
    EXPECT_FALSE(muted.sounds_ready());
    EXPECT_EQ(muted_mixer.active_voices(), 0);
    // Neither "engine" nor "music" is reported as unknown, although this bridge has no sounds at
    // all.
    EXPECT_TRUE(muted.unknown_clips().empty());
    // Gone before its sounds are made: the worker is stopped, not waited for to the end.
    AudioBridge{later_mixer, AudioBridge::Sounds::InBackground};
}

}  // namespace
}  // namespace fl::audio
