#include "audio/sound_synth.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace fl::audio {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Deterministic noise so every run sounds the same.
struct Noise {
    std::uint32_t state = 0x9E3779B9u;
    float next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state) / 2147483648.0f - 1.0f;
    }
};

double note_hz(int midi) {
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

}  // namespace

std::vector<float> SoundSynth::coin() const {
    const double r = rate_;
    std::vector<float> out(static_cast<std::size_t>(0.32 * r));
    for (std::size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / r;
        double f = t < 0.07 ? note_hz(83) : note_hz(88);  // B5 then E6
        double local = t < 0.07 ? t : t - 0.07;
        double env = std::exp(-local * (t < 0.07 ? 18.0 : 9.0));
        // Square with softened edges: a bell-ish chip tone.
        double s =
            std::tanh(3.0 * std::sin(kTwoPi * f * t)) * 0.6 + 0.25 * std::sin(kTwoPi * 2 * f * t);
        out[i] = static_cast<float>(s * env * 0.5);
    }
    return out;
}

std::vector<float> SoundSynth::door() const {
    const double r = rate_;
    std::vector<float> out(static_cast<std::size_t>(0.35 * r));
    Noise noise;
    float low = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / r;
        // Thump: falling sine plus low-passed noise.
        double thump = std::sin(kTwoPi * (70.0 * t + 40.0 * (1 - std::exp(-t * 25)) / 25.0)) *
                       std::exp(-t * 14);
        low += (noise.next() - low) * 0.08f;
        double body = low * std::exp(-t * 10) * 1.5;
        // Latch: bright click 40 ms in.
        double lt = t - 0.04;
        double latch = lt >= 0 ? noise.next() * std::exp(-lt * 220) * 0.5 : 0.0;
        out[i] = static_cast<float>(std::clamp((thump * 0.7 + body + latch) * 0.6, -1.0, 1.0));
    }
    return out;
}

std::vector<float> SoundSynth::engine() const {
    // A whole number of firing cycles so the loop has no seam.
    const double base = 36.0;
    const int cycles = 36;
    std::size_t n = static_cast<std::size_t>(std::lround(rate_ * cycles / base));
    // Low-passed noise for the rumble, run twice as long and cross-faded so that its last
    // sample leads into its first.
    std::vector<float> noise_run(2 * n);
    Noise noise;
    float rumble = 0;
    for (float& r : noise_run) {
        rumble += (noise.next() - rumble) * 0.05f;
        r = rumble;
    }
    std::vector<float> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        double phase = static_cast<double>(i) / static_cast<double>(n) * cycles;
        double p = phase - std::floor(phase);
        // Pulses of a four-stroke firing, with harmonics.
        double pulse = std::exp(-p * 6.0) * 1.2 - 0.35;
        double tone = std::sin(kTwoPi * phase) * 0.5 + std::sin(kTwoPi * phase * 2) * 0.25 +
                      std::sin(kTwoPi * phase * 3) * 0.12;
        double w = static_cast<double>(i) / static_cast<double>(n);
        double r = noise_run[i] * w + noise_run[i + n] * (1 - w);
        out[i] =
            static_cast<float>(std::clamp((pulse * 0.35 + tone * 0.4 + r * 0.4) * 0.5, -1.0, 1.0));
    }
    return out;
}

std::vector<float> SoundSynth::click() const {
    const double r = rate_;
    std::vector<float> out(static_cast<std::size_t>(0.05 * r));
    for (std::size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / r;
        out[i] = static_cast<float>(std::sin(kTwoPi * 1800 * t) * std::exp(-t * 120) * 0.4);
    }
    return out;
}

std::vector<float> SoundSynth::horn() const {
    const double r = rate_;
    std::vector<float> out(static_cast<std::size_t>(0.5 * r));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / r;
        // Two reedy tones a third apart, with soft edges so it never clicks.
        const double env = std::min({1.0, t / 0.02, (0.5 - t) / 0.04});
        double v = 0;
        for (double f : {400.0, 500.0})
            for (int h = 1; h <= 4; ++h) v += std::sin(kTwoPi * f * h * t) / (h * h);
        out[i] = static_cast<float>(v * env * 0.16);
    }
    return out;
}

std::vector<float> SoundSynth::screech() const {
    const double r = rate_;
    std::vector<float> out(static_cast<std::size_t>(r));
    // Whole cycles of every partial in the second, so the loop has no seam.
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / r;
        const double wobble = std::sin(kTwoPi * 7 * t) * 0.02;
        double v = std::sin(kTwoPi * 2300 * t + wobble * 40) + 0.5 * std::sin(kTwoPi * 3450 * t) +
                   0.3 * std::sin(kTwoPi * 1150 * t + wobble * 20);
        out[i] = static_cast<float>(v * 0.12);
    }
    return out;
}

std::vector<float> SoundSynth::crash() const {
    const double r = rate_;
    std::vector<float> out(static_cast<std::size_t>(0.7 * r));
    std::uint32_t seed = 12345;  // the same crunch every run
    auto noise = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<double>(seed >> 8) / 8388608.0 - 1.0;
    };
    double low = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / r;
        const double n = noise();
        low += (n - low) * 0.08;  // darker noise for the body of the hit
        const double thud = std::sin(kTwoPi * (70 - 30 * t) * t) * std::exp(-t * 9);
        const double rattle = n * std::exp(-t * 14) * (0.6 + 0.4 * std::sin(kTwoPi * 23 * t));
        out[i] =
            static_cast<float>((thud * 0.5 + low * 1.2 * std::exp(-t * 5) + rattle * 0.35) * 0.8);
    }
    return out;
}

std::vector<float> SoundSynth::music(int bars) const {
    // C - G - Am - F, one chord per bar, with drums.
    return song(bars, 112, {48, 43, 45, 41}, {4, 4, 3, 4}, true);
}

std::vector<float> SoundSynth::terminal(int bars) const {
    // Am - F - C - G, slower, no drums: waiting at the bus terminal.
    return song(bars, 92, {45, 41, 48, 43}, {3, 4, 4, 4}, false);
}

std::vector<float> SoundSynth::song(int bars, double bpm, std::array<int, 4> roots,
                                    std::array<int, 4> thirds, bool drums) const {
    const double r = rate_;
    const double beat = 60.0 / bpm;
    bars = std::max(bars, 1);
    auto frames = static_cast<std::size_t>(std::lround(bars * 4 * beat * r));
    std::vector<float> out(frames * 2, 0.0f);
    Noise noise;
    auto add = [&](std::size_t frame, double left, double right) {
        if (frame >= frames) frame -= frames;  // tails wrap to the start: seamless loop
        out[frame * 2] += static_cast<float>(left);
        out[frame * 2 + 1] += static_cast<float>(right);
    };
    const double eighth = beat / 2;
    for (int bar = 0; bar < bars; ++bar) {
        if (cancel_ != nullptr && *cancel_) return {};
        auto chord = static_cast<std::size_t>(bar % 4);
        int root = roots[chord];
        for (int step = 0; step < 8; ++step) {
            double start = (bar * 4) * beat + step * eighth;
            auto s0 = static_cast<std::size_t>(start * r);
            // Kick on beats 1 and 3, snare-ish noise on 2 and 4, hats on every eighth.
            if (drums && step % 4 == 0) {
                for (std::size_t i = 0; i < static_cast<std::size_t>(0.25 * r); ++i) {
                    double t = static_cast<double>(i) / r;
                    double f = 50 + 90 * std::exp(-t * 30);
                    double s = std::sin(kTwoPi * f * t) * std::exp(-t * 12) * 0.45;
                    add(s0 + i, s, s);
                }
            }
            if (drums && step % 4 == 2) {
                for (std::size_t i = 0; i < static_cast<std::size_t>(0.18 * r); ++i) {
                    double t = static_cast<double>(i) / r;
                    double s = (noise.next() * 0.7 + std::sin(kTwoPi * 190 * t) * 0.3) *
                               std::exp(-t * 22) * 0.22;
                    add(s0 + i, s * 0.9, s);
                }
            }
            for (std::size_t i = 0; i < static_cast<std::size_t>(0.04 * r); ++i) {
                double t = static_cast<double>(i) / r;
                double s = noise.next() * std::exp(-t * 90) * 0.06;
                add(s0 + i, s * 0.7, s);
            }
            // Bass: root on the beat, fifth on the off-beat, plucked triangle.
            int bass = root - 12 + (step % 2 == 1 ? 7 : 0);
            double fb = note_hz(bass);
            for (std::size_t i = 0; i < static_cast<std::size_t>(eighth * r); ++i) {
                double t = static_cast<double>(i) / r;
                double ph = fb * t - std::floor(fb * t);
                double tri = 4 * std::fabs(ph - 0.5) - 1;
                double s = tri * std::exp(-t * 5) * 0.3;
                add(s0 + i, s, s);
            }
            // Arpeggio over the chord, panned a little right.
            const int arp[8] = {0, 7, 12, 7, 0, 7, 12, 7};
            int note = root + 12 + (step % 4 == 1 || step % 4 == 3 ? thirds[chord] : arp[step]);
            double fa = note_hz(note + 12);
            for (std::size_t i = 0; i < static_cast<std::size_t>(eighth * 1.5 * r); ++i) {
                double t = static_cast<double>(i) / r;
                double s = std::tanh(2.0 * std::sin(kTwoPi * fa * t)) * std::exp(-t * 7) * 0.08;
                add(s0 + i, s * 0.7, s);
            }
        }
        // Sustained pad of the chord, panned a little left.
        double bar_start = bar * 4 * beat;
        auto p0 = static_cast<std::size_t>(bar_start * r);
        const int pad[3] = {root + 12, root + 12 + thirds[chord], root + 19};
        for (std::size_t i = 0; i < static_cast<std::size_t>(4 * beat * r); ++i) {
            double t = static_cast<double>(i) / r;
            double env = std::min(1.0, t * 8) * std::min(1.0, (4 * beat - t) * 8);
            double s = 0;
            for (int k : pad) s += std::sin(kTwoPi * note_hz(k) * t);
            s *= env * 0.035;
            add(p0 + i, s, s * 0.7);
        }
    }
    // Gentle limiter so the sum never clips.
    for (float& v : out) v = static_cast<float>(std::tanh(v * 1.2));
    return out;
}

}  // namespace fl::audio
