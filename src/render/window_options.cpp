/*
 * Turns a windowed run's arguments into settings in one pass from left to right. Flags overwrite
 * fields of the caller's struct as they are met, so a repeated flag takes its last value, and
 * words not recognised are appended to the caller's list. The first bad value ends the pass, with
 * earlier settings already stored. Rules that span two flags wait until the pass is over.
 */
#include "render/window_options.hpp"

#include <charconv>
#include <cstdlib>
#include <string>

namespace fl::render {

namespace {

// The whole text must be the number: "12x" stops short of the end, and an empty or overflowing
// text sets an error code.
bool parse_int(const std::string& text, int& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

}  // namespace

bool WindowOptions::parse(const std::vector<std::string>& args, WindowOptions& out,
                          std::vector<std::string>& rest, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Steps the loop index past the value as well, so the next turn does not read it as a
        // flag.
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            v = args[++i];
            return true;
        };
        std::string v;
        if (a == "--fullscreen") {
            out.fullscreen = true;
        } else if (a == "--offscreen") {
            out.allow_offscreen = true;
        } else if (a == "--no-vsync") {
            out.vsync = false;
        } else if (a == "--gles") {
            out.gles = true;
        } else if (a == "--mute") {
            out.mute = true;
        } else if (a == "--size") {
            if (!value(v)) return false;
            auto x = v.find('x');
            int w = 0, h = 0;
            // The missing 'x' is tested first, because adding 1 to npos would wrap round to 0. In
            // "1280x720x2" the second part is "720x2", which parse_int refuses.
            if (x == std::string::npos || !parse_int(v.substr(0, x), w) ||
                !parse_int(v.substr(x + 1), h) || w < kMinSize || h < kMinSize || w > kMaxSize ||
                h > kMaxSize) {
                error = "--size wants WIDTHxHEIGHT from " + std::to_string(kMinSize) + "x" +
                        std::to_string(kMinSize) + " to " + std::to_string(kMaxSize) + "x" +
                        std::to_string(kMaxSize) + ", for example 1280x720, got '" + v + "'";
                return false;
            }
            out.width = w;
            out.height = h;
        } else if (a == "--screenshot") {
            if (!value(out.screenshot)) return false;
            out.allow_offscreen = true;
            // Keeps a count given earlier; a later --frames still replaces this 1.
            if (out.frames == 0) out.frames = 1;
        } else if (a == "--frames" || a == "--bench-frames" || a == "--bench-from") {
            if (!value(v)) return false;
            int n = 0;
            if (!parse_int(v, n) || n < 1) {
                error = a + " wants a positive whole number, got '" + v + "'";
                return false;
            }
            (a == "--frames"         ? out.frames
             : a == "--bench-frames" ? out.bench_frames
                                     : out.bench_from) = n;
        } else if (a == "--fixed-step") {
            if (!value(v)) return false;
            char* end = nullptr;
            double step = std::strtod(v.c_str(), &end);
            // Put as a negation so that NaN, which fails both comparisons, is refused too.
            if (end == v.c_str() || *end != '\0' || !(step > 0 && step <= 1)) {
                error = "--fixed-step wants seconds between 0 and 1, got '" + v + "'";
                return false;
            }
            out.fixed_step = step;
        } else if (a == "--script") {
            if (!value(out.script)) return false;
        } else {
            rest.push_back(a);
        }
    }
    // Checked here so the two flags may come in either order. With 100 frames, 99 passes and 100
    // is refused.
    if (out.bench_from > 0 && out.bench_from >= out.bench_frames) {
        error = "--bench-from wants a frame before the last of --bench-frames";
        return false;
    }
    return true;
}

}  // namespace fl::render
