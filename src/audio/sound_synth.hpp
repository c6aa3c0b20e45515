#pragma once

#include <array>
#include <atomic>
#include <vector>

namespace fl::audio {

/// The game's sounds, synthesised at start-up: effects as mono samples, the music as an
/// interleaved stereo loop. Values in -1..1.
class SoundSynth {
  public:
    /// When `cancel` turns true the songs stop being made and come out empty.
    explicit SoundSynth(int sample_rate, const std::atomic<bool>* cancel = nullptr)
        : rate_(sample_rate), cancel_(cancel) {}

    /// Two quick rising chimes.
    std::vector<float> coin() const;
    /// A car door: a latch click on a short low thump.
    std::vector<float> door() const;
    /// One seamless second of idling engine; play it looped and raise the pitch with speed.
    std::vector<float> engine() const;
    /// A short soft tick for buttons.
    std::vector<float> click() const;
    /// Half a second of a two-tone car horn.
    std::vector<float> horn() const;
    /// One seamless second of tyre squeal; play it looped while the tyres slide.
    std::vector<float> screech() const;
    /// A crunch of metal: a low thud under a burst of noise and rattles.
    std::vector<float> crash() const;
    /// A cheerful loop of `bars` bars (4/4, 112 bpm): drums, bass and chords. Ends where it
    /// starts so it loops without a seam.
    std::vector<float> music(int bars = 8) const;
    /// A calmer loop in a minor key (92 bpm, no drums) for the bus terminal.
    std::vector<float> terminal(int bars = 8) const;

    int sample_rate() const { return rate_; }

  private:
    std::vector<float> song(int bars, double bpm, std::array<int, 4> roots,
                            std::array<int, 4> thirds, bool drums) const;

    int rate_;
    const std::atomic<bool>* cancel_;
};

}  // namespace fl::audio
