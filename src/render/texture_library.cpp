/*
 * Paints material and sprite images in code, from noise, stripes and signed distances, and uploads
 * each as a square RGBA texture the first time its name is asked for. The painting half turns a
 * name into pixels by calling a colour function for each texel; an empty result means the name is
 * not known. The lookup half keeps one entry per name, null for unknown names, so a name is
 * painted once. The painted images are the same on each run, because the noise depends only on
 * fixed seeds.
 */
#include "render/texture_library.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>

namespace fl::render {

namespace {

constexpr float kPi = 3.14159265f;

struct Rgb {
    float r, g, b;
};

// Maps a lattice point and a seed to a fixed value in 0..1, both ends included. The low 16 bits of
// the mixed number are divided by 65535.
float hash(int x, int y, int seed) {
    // Unsigned: the mix relies on wrapping, which signed arithmetic does not give.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                      static_cast<std::uint32_t>(y) * 668265263u +
                      static_cast<std::uint32_t>(seed) * 2147483647u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xFFFFu) / 65535.0f;
}

// Tileable value noise with `cells` cells across the texture.
float noise(float u, float v, int cells, int seed) {
    float x = u * static_cast<float>(cells), y = v * static_cast<float>(cells);
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    auto at = [&](int i, int j) {
        // The double modulo wraps negative indexes as well: with 8 cells, 8 becomes 0 and -1
        // becomes 7. The last cell thus blends towards the first, which is what makes the texture
        // tile.
        return hash(((i % cells) + cells) % cells, ((j % cells) + cells) % cells, seed);
    };
    // Smoothstep weights are flat at the lattice points, so no creases show between cells. A
    // fraction of 0.25 gives 0.0625 * 2.5 = 0.156.
    float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return a + (b - a) * sy;
}

// The weights add up to 1, so the result stays in 0..1. The cell counts are whole numbers, so the
// sum tiles as each layer does.
float fbm(float u, float v, int seed) {
    return noise(u, v, 8, seed) * 0.5f + noise(u, v, 16, seed + 1) * 0.3f +
           noise(u, v, 32, seed + 2) * 0.2f;
}

// The clamp lets painters overshoot, so a shade of 1.05 on white just gives 255. Adding 0.5 rounds
// to nearest.
std::uint8_t to_byte(float v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Calls f at texel centres, so u and v are never exactly 0 or 1 and static_cast<int>(u * 9) stays
// within 0 to 8. Row 0 of the result is v near 0.
std::vector<std::uint8_t> paint(int size,
                                const std::function<std::array<float, 4>(float, float)>& f) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(size * size * 4));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
            float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
            auto c = f(u, v);
            auto* p = &px[static_cast<std::size_t>((y * size + x) * 4)];
            for (int k = 0; k < 4; ++k) p[k] = to_byte(c[static_cast<std::size_t>(k)]);
        }
    }
    return px;
}

// Returns a number rather than a bool so that bands can be added together or used as a weight.
float band(float x, float lo, float hi) {
    return x >= lo && x <= hi ? 1.0f : 0.0f;
}

// --- Signed distances for sprites, in a -1..1 square with y up. ---

struct P {
    float x, y;
};
float len(P p) {
    return std::sqrt(p.x * p.x + p.y * p.y);
}
float sd_circle(P p, float r) {
    return len(p) - r;
}
// hx and hy are half sizes that already include the corner radius: the box is shrunk by r and
// grown back. With 0.95, 0.95 and r = 0.35, the point (0.95, 0) gives 0.35 - 0.35 = 0, right on
// the edge.
float sd_box(P p, float hx, float hy, float r = 0) {
    float qx = std::fabs(p.x) - hx + r, qy = std::fabs(p.y) - hy + r;
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}
// h is the position of the nearest point along a-b, clamped so that the ends come out round. The
// two ends must differ, as the squared length is the divisor.
float sd_segment(P p, P a, P b, float r) {
    P pa{p.x - a.x, p.y - a.y}, ba{b.x - a.x, b.y - a.y};
    float h = std::clamp((pa.x * ba.x + pa.y * ba.y) / (ba.x * ba.x + ba.y * ba.y), 0.0f, 1.0f);
    return len({pa.x - ba.x * h, pa.y - ba.y * h}) - r;
}
// Convex polygon, corners counter-clockwise.
float sd_convex(P p, std::initializer_list<P> pts) {
    std::vector<P> v(pts);
    float d = -1e9f;
    for (std::size_t i = 0; i < v.size(); ++i) {
        P a = v[i], b = v[(i + 1) % v.size()];
        float ex = b.x - a.x, ey = b.y - a.y, l = std::sqrt(ex * ex + ey * ey);
        // Outward normal of a counter-clockwise edge.
        float nx = ey / l, ny = -ex / l;
        // Inside, all edge distances are negative and the largest belongs to the nearest edge.
        // Corners listed clockwise would turn the normals inward. Past a corner the value is less
        // than the true distance, so subtracting a constant grows the shape with sharp corners.
        d = std::max(d, (p.x - a.x) * nx + (p.y - a.y) * ny);
    }
    return d;
}
// Turns the sample point counter-clockwise, which makes a shape measured at the result appear
// turned clockwise.
P rot(P p, float deg) {
    float a = deg * kPi / 180, c = std::cos(a), s = std::sin(a);
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}
float sd_arrow_right(P p) {
    float head = sd_convex(p, {{0.05f, -0.75f}, {0.9f, 0}, {0.05f, 0.75f}});
    // The shaft spans x from -0.8 to 0.1 and so overlaps the head, which starts at 0.05; the union
    // has no seam.
    float shaft = sd_box({p.x + 0.35f, p.y}, 0.45f, 0.22f);
    return std::min(head, shaft);
}
float sd_star(P p, float r, float inner) {
    // Five points: fold into one sector and measure against its edge.
    float a = std::atan2(p.x, p.y);
    float sector = 2 * kPi / 5;
    // The angle is taken from straight up, so one tip points up. Adding ten sectors keeps fmod's
    // operand positive, and the result lies within half a sector of 0: 72 degrees gives (72 + 720
    // + 36) mod 72 - 36 = 0.
    a = std::fmod(a + sector * 10 + sector / 2, sector) - sector / 2;
    float l = len(p);
    P q{std::fabs(std::sin(a) * l), std::cos(a) * l};
    P tip{0, r}, valley{std::sin(sector / 2) * r * inner, std::cos(sector / 2) * r * inner};
    float ex = valley.x - tip.x, ey = valley.y - tip.y, el = std::sqrt(ex * ex + ey * ey);
    // Distance to the line from tip to valley, negated so that the inside is negative: at the
    // centre the bracket is r * ex, which is positive.
    return ((q.x - tip.x) * ey - (q.y - tip.y) * ex) / el * -1.0f;
}

using Sdf = std::function<float(P)>;

// Picks the distance function for a sprite; negative means inside. Shapes are joined with min, cut
// out with max(a, -b), and turned into outlines with fabs(d) - half_width. An unknown name gives
// an empty function, which paint_sprite tests for.
Sdf sprite_shape(const std::string& name) {
    if (name == "circle") return [](P p) { return sd_circle(p, 0.95f); };
    // The outline reaches 0.13 to either side of radius 0.82, so it covers 0.69 to 0.95.
    if (name == "ring") return [](P p) { return std::fabs(sd_circle(p, 0.82f)) - 0.13f; };
    if (name == "rounded") return [](P p) { return sd_box(p, 0.95f, 0.95f, 0.35f); };
    if (name == "arrow_right") return [](P p) { return sd_arrow_right(p); };
    if (name == "arrow_left") return [](P p) { return sd_arrow_right({-p.x, p.y}); };
    // Turning the point (0, 0.9) by -90 degrees gives (0.9, 0), the tip of the right arrow, so the
    // tip shows at the top.
    if (name == "arrow_up") return [](P p) { return sd_arrow_right(rot(p, -90)); };
    if (name == "arrow_down") return [](P p) { return sd_arrow_right(rot(p, 90)); };
    if (name == "steering_wheel")
        return [](P p) {
            float rim = std::fabs(sd_circle(p, 0.8f)) - 0.13f;
            float hub = sd_circle(p, 0.24f);
            float spokes = std::min({sd_segment(p, {0, 0}, {-0.75f, 0.05f}, 0.09f),
                                     sd_segment(p, {0, 0}, {0.75f, 0.05f}, 0.09f),
                                     sd_segment(p, {0, 0}, {0, -0.75f}, 0.09f)});
            return std::min({rim, hub, spokes});
        };
    if (name == "pedal")
        return [](P p) {
            float body = sd_box(p, 0.6f, 0.92f, 0.2f);
            // Starts far outside, so the first groove replaces it; the five grooves sit at y =
            // -0.64 to 0.64 in steps of 0.32.
            float groove = 1e9f;
            for (int i = -2; i <= 2; ++i)
                groove = std::min(groove, sd_box({p.x, p.y - static_cast<float>(i) * 0.32f}, 0.42f,
                                                 0.05f, 0.04f));
            return std::max(body, -groove);
        };
    if (name == "pause")
        return [](P p) {
            return std::min(sd_box({p.x + 0.35f, p.y}, 0.18f, 0.75f, 0.08f),
                            sd_box({p.x - 0.35f, p.y}, 0.18f, 0.75f, 0.08f));
        };
    if (name == "play")
        return [](P p) {
            return sd_convex(p, {{-0.55f, -0.8f}, {0.8f, 0}, {-0.55f, 0.8f}}) - 0.05f;
        };
    if (name == "next")
        return [](P p) {
            float a = sd_convex(p, {{-0.85f, -0.7f}, {0.1f, 0}, {-0.85f, 0.7f}});
            float b = sd_convex(p, {{-0.05f, -0.7f}, {0.9f, 0}, {-0.05f, 0.7f}});
            return std::min(a, b) - 0.03f;
        };
    if (name == "home")
        return [](P p) {
            float roof = sd_convex(p, {{-0.95f, 0.1f}, {0.95f, 0.1f}, {0, 0.9f}});
            float body = sd_box({p.x, p.y + 0.4f}, 0.62f, 0.52f);
            float door = sd_box({p.x, p.y + 0.6f}, 0.18f, 0.32f);
            // The door is cut after roof and body are joined. Its lower edge, -0.6 - 0.32 = -0.92,
            // is also the body's, so it is open at the bottom.
            return std::max(std::min(roof, body), -door);
        };
    if (name == "restart")
        return [](P p) {
            float arc = std::fabs(sd_circle(p, 0.62f)) - 0.13f;
            // This wedge opens the ring at the upper right. The arrow head is joined after the
            // cut, or it would lose its overlap with the wedge.
            float gap = sd_convex(p, {{0, 0}, {0.95f, 0.35f}, {0.95f, 0.95f}, {0.1f, 0.95f}});
            float head = sd_convex(p, {{0.3f, 0.35f}, {0.98f, 0.3f}, {0.72f, 0.92f}});
            return std::min(std::max(arc, -gap), head);
        };
    if (name == "settings")
        return [](P p) {
            float a = std::atan2(p.y, p.x);
            // The radius swings between 0.68 and 0.86 eight times around. Scaling the cosine by 3
            // and clamping it gives flat tops and valleys with short flanks instead of a wave.
            float teeth =
                0.68f + 0.18f * std::clamp(std::cos(a * 8) * 3, -1.0f, 1.0f) * 0.5f + 0.09f;
            return std::max(len(p) - teeth, -sd_circle(p, 0.3f));
        };
    if (name == "music")
        return [](P p) {
            float head1 = sd_circle({p.x + 0.45f, p.y + 0.55f}, 0.25f);
            float head2 = sd_circle({p.x - 0.45f, p.y + 0.4f}, 0.25f);
            float stem1 = sd_box({p.x + 0.24f, p.y - 0.1f}, 0.06f, 0.65f);
            float stem2 = sd_box({p.x - 0.66f, p.y - 0.22f}, 0.06f, 0.62f);
            float beam =
                sd_convex(p, {{-0.3f, 0.55f}, {0.72f, 0.7f}, {0.72f, 0.9f}, {-0.3f, 0.75f}});
            return std::min({head1, head2, stem1, stem2, beam});
        };
    if (name == "sound")
        return [](P p) {
            float box = sd_box({p.x + 0.6f, p.y}, 0.18f, 0.25f);
            float cone =
                sd_convex(p, {{-0.6f, -0.25f}, {-0.1f, -0.65f}, {-0.1f, 0.65f}, {-0.6f, 0.25f}});
            // The second term is negative only where x > 0.12, so just the right part of the
            // circle is left as a sound wave.
            float w1 =
                std::max(std::fabs(sd_circle({p.x + 0.1f, p.y}, 0.45f)) - 0.07f, -p.x + 0.12f);
            float w2 =
                std::max(std::fabs(sd_circle({p.x + 0.1f, p.y}, 0.78f)) - 0.07f, -p.x + 0.2f);
            return std::min({box, cone, w1, w2});
        };
    if (name == "coin") return [](P p) { return sd_circle(p, 0.95f); };
    if (name == "star") return [](P p) { return sd_star({p.x, p.y + 0.05f}, 0.95f, 0.45f); };
    if (name == "lock")
        return [](P p) {
            float body = sd_box({p.x, p.y + 0.3f}, 0.65f, 0.5f, 0.1f);
            // Only the part above y = 0.2 is kept, which is exactly the top of the body: -0.3 +
            // 0.5.
            float shackle =
                std::max(std::fabs(sd_circle({p.x, p.y - 0.25f}, 0.4f)) - 0.11f, -(p.y - 0.2f));
            float hole = sd_circle({p.x, p.y + 0.25f}, 0.12f);
            return std::max(std::min(body, shackle), -hole);
        };
    if (name == "check")
        return [](P p) {
            return std::min(sd_segment(p, {-0.7f, 0}, {-0.2f, -0.5f}, 0.14f),
                            sd_segment(p, {-0.2f, -0.5f}, {0.75f, 0.6f}, 0.14f));
        };
    if (name == "close")
        return [](P p) {
            return std::min(sd_segment(p, {-0.65f, -0.65f}, {0.65f, 0.65f}, 0.14f),
                            sd_segment(p, {-0.65f, 0.65f}, {0.65f, -0.65f}, 0.14f));
        };
    if (name == "car")
        return [](P p) {
            float body = sd_box({p.x, p.y + 0.05f}, 0.92f, 0.25f, 0.12f);
            float cabin =
                sd_convex(p, {{-0.55f, 0.15f}, {0.6f, 0.15f}, {0.3f, 0.6f}, {-0.35f, 0.6f}});
            float wheels = std::min(sd_circle({p.x + 0.5f, p.y + 0.32f}, 0.22f),
                                    sd_circle({p.x - 0.5f, p.y + 0.32f}, 0.22f));
            float arches = std::min(sd_circle({p.x + 0.5f, p.y + 0.32f}, 0.3f),
                                    sd_circle({p.x - 0.5f, p.y + 0.32f}, 0.3f));
            // Wheels are joined last, after the arches are cut. With radii of 0.22 and 0.3 this
            // leaves a clear gap of 0.08 around each wheel.
            return std::min(std::max(std::min(body, cabin), -arches), wheels);
        };
    if (name == "video")
        return [](P p) {
            float frame = sd_box(p, 0.92f, 0.65f, 0.18f);
            float tri = sd_convex(p, {{-0.25f, -0.35f}, {0.4f, 0}, {-0.25f, 0.35f}});
            return std::max(frame, -tri);
        };
    if (name == "hand")
        return [](P p) {
            float finger = sd_box({p.x + 0.15f, p.y - 0.35f}, 0.14f, 0.5f, 0.14f);
            float palm = sd_box({p.x, p.y + 0.35f}, 0.5f, 0.45f, 0.22f);
            return std::min(finger, palm);
        };
    if (name == "tilt")
        return [](P p) {
            P q = rot(p, 25);
            float phone = std::fabs(sd_box(q, 0.75f, 0.42f, 0.12f)) - 0.07f;
            // A thin arc of radius 0.95, limited to |x| < 0.35; the return line also requires y >
            // 0.4, so only the piece above the phone remains.
            float l = std::max(std::fabs(sd_circle(p, 0.95f)) - 0.04f, std::fabs(p.x) - 0.35f);
            return std::min(phone, std::max(l, -p.y + 0.4f));
        };
    return nullptr;
}

}  // namespace

// The shape goes into alpha and the colour stays white or grey, ready to be tinted. An unknown
// name returns no pixels.
std::vector<std::uint8_t> TextureLibrary::paint_sprite(const std::string& name, int size) {
    if (name == "gradient") {
        return paint(size, [](float, float v) { return std::array<float, 4>{1, 1, 1, 1 - v}; });
    }
    if (name == "shadow") {
        return paint(size, [](float u, float v) {
            float d = std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f)) * 2;
            // Reaches 0 at the middle of each side, so no edge shows. Squaring softens the fade:
            // halfway out, alpha is 0.25.
            float a = std::clamp(1 - d, 0.0f, 1.0f);
            return std::array<float, 4>{1, 1, 1, a * a};
        });
    }
    Sdf shape = sprite_shape(name);
    if (!shape) return {};
    // Width of one texel in shape units, 0.0156 at size 128. Alpha below ramps over that width:
    // 0.5 on the outline, 1 from half a texel inside, 0 from half a texel outside.
    float px = 2.0f / static_cast<float>(size);
    bool coin = name == "coin";
    return paint(size, [&](float u, float v) {
        P p{u * 2 - 1, 1 - v * 2};  // rows run top-down
        float d = shape(p);
        float a = std::clamp(0.5f - d / px, 0.0f, 1.0f);
        float shade = 1;
        if (coin) {
            // Embossed rim and a star in the middle, in darker shades of the tint.
            float rim = std::fabs(sd_circle(p, 0.75f)) - 0.05f;
            if (rim < 0) shade = 0.75f;
            if (sd_star(p, 0.45f, 0.45f) < 0) shade = 0.8f;
        }
        return std::array<float, 4>{shade, shade, shade, a};
    });
}

// The out parameters get defaults first and branches override them as needed, so they are written
// even when the name is unknown and the result is empty.
std::vector<std::uint8_t> TextureLibrary::paint_material(const std::string& name, int& size,
                                                         Mapping& mapping, float& tile,
                                                         bool& alpha) {
    size = 256;
    mapping = Mapping::Tiled;
    tile = 4;
    alpha = false;
    // A shade above 1 is allowed, since to_byte clamps the product.
    auto solid = [](Rgb c, float shade) {
        return std::array<float, 4>{c.r * shade, c.g * shade, c.b * shade, 1};
    };
    if (name == "asphalt") {
        return paint(size, [&](float u, float v) {
            float n = fbm(u, v, 3);
            return solid({0.3f, 0.3f, 0.32f}, 0.8f + 0.35f * n);
        });
    }
    if (name == "road" || name == "crosswalk") {
        // u runs across the road and v along it: the edge lines below lie at fixed u, while the
        // centre dash depends on v.
        mapping = Mapping::AcrossAlong;
        bool zebra = name == "crosswalk";
        return paint(size, [&](float u, float v) {
            float n = fbm(u, v, 5);
            Rgb base{0.27f, 0.27f, 0.29f};
            float shade = 0.82f + 0.3f * n;
            if (zebra) {
                // Nine columns numbered 0 to 8, of which the even ones are painted. The limits on
                // u trim the two outermost stripes at the road's edges.
                int stripe = static_cast<int>(u * 9);
                if (stripe % 2 == 0 && u > 0.03f && u < 0.97f)
                    return solid({0.93f, 0.93f, 0.9f}, 0.9f + 0.1f * n);
                return solid(base, shade);
            }
            if (band(u, 0.04f, 0.065f) + band(u, 0.935f, 0.96f) > 0)
                return solid({0.92f, 0.92f, 0.9f}, 0.92f + 0.1f * n);
            // Paint on half of v and none on the other half makes a dashed line as the texture
            // repeats along the road.
            if (band(u, 0.488f, 0.512f) > 0 && v < 0.5f)
                return solid({0.95f, 0.78f, 0.2f}, 0.95f + 0.1f * n);
            // Darker tyre tracks in each lane.
            float track = band(u, 0.2f, 0.3f) + band(u, 0.7f, 0.8f);
            return solid(base, shade * (1 - 0.08f * track));
        });
    }
    if (name == "sidewalk") {
        tile = 2;
        return paint(size, [&](float u, float v) {
            float gu = std::fmod(u * 4, 1.0f), gv = std::fmod(v * 4, 1.0f);
            float grout = (gu < 0.04f || gv < 0.04f) ? 0.7f : 1.0f;
            float n = fbm(u, v, 7);
            // Numbers the 4 x 4 slabs 0 to 15 so that each keeps one tone over its whole area.
            int cell = static_cast<int>(u * 4) + static_cast<int>(v * 4) * 4;
            float tone = 0.93f + 0.07f * hash(cell, 1, 9);
            return solid({0.72f, 0.71f, 0.68f}, grout * tone * (0.92f + 0.12f * n));
        });
    }
    if (name == "grass") {
        return paint(size, [&](float u, float v) {
            float n = fbm(u, v, 11), m = noise(u, v, 64, 13);
            return std::array<float, 4>{0.28f + 0.12f * n, 0.5f + 0.16f * n + 0.05f * m,
                                        0.2f + 0.06f * n, 1};
        });
    }
    if (name == "brick") {
        tile = 2;
        return paint(size, [&](float u, float v) {
            int row = static_cast<int>(v * 8);
            // Bricks are 0.25 wide, so odd rows move by half a brick. The eight rows are an even
            // number, which keeps the alternation going where the tile repeats.
            float shift = (row % 2) * 0.125f;
            float bu = std::fmod(u + shift, 0.25f) / 0.25f, bv = std::fmod(v * 8, 1.0f);
            bool mortar = bu < 0.05f || bv < 0.1f;
            // Uses the shifted u, so the tone changes at the mortar joints and not in the middle
            // of a brick.
            int id = static_cast<int>((u + shift) * 4) + row * 7;
            float tone = 0.85f + 0.2f * hash(id, row, 5);
            if (mortar) return solid({0.75f, 0.73f, 0.7f}, 1);
            return solid({0.62f, 0.3f, 0.22f}, tone * (0.9f + 0.15f * fbm(u, v, 17)));
        });
    }
    if (name == "concrete" || name == "sand" || name == "metal") {
        Rgb c = name == "sand"    ? Rgb{0.86f, 0.78f, 0.58f}
                : name == "metal" ? Rgb{0.7f, 0.72f, 0.75f}
                                  : Rgb{0.74f, 0.74f, 0.72f};
        return paint(size, [&](float u, float v) {
            return solid(c, 0.88f + 0.2f * fbm(u, v, name == "sand" ? 19 : 23));
        });
    }
    if (name == "water") {
        tile = 8;
        return paint(size, [&](float u, float v) {
            float n = fbm(u, v, 29);
            return std::array<float, 4>{0.18f + 0.1f * n, 0.42f + 0.12f * n, 0.62f + 0.12f * n, 1};
        });
    }
    if (name == "wood") {
        tile = 1;
        return paint(size, [&](float u, float v) {
            // The sine makes 20 whole periods across u, so the grain meets itself at the tile's
            // edge; the noise bends the lines by up to three periods.
            float grain = std::sin((u * 40 + fbm(u, v, 31) * 6) * kPi) * 0.5f + 0.5f;
            return solid({0.55f, 0.38f, 0.22f}, 0.8f + 0.25f * grain);
        });
    }
    if (name == "checker") {
        tile = 2;
        return paint(size, [&](float u, float v) {
            bool odd = (static_cast<int>(u * 8) + static_cast<int>(v * 8)) % 2 == 1;
            return solid({1, 1, 1}, odd ? 0.55f : 0.95f);
        });
    }
    if (name == "building" || name == "windows" || name == "shop") {
        tile = 6;
        bool shop = name == "shop";
        return paint(size, [&](float u, float v) {
            // Two storeys by two bays per tile; v runs top-down in the image.
            float n = fbm(u, v, 37);
            Rgb wall{0.93f, 0.9f, 0.85f};
            // Position inside one of the four bays, each running 0 to 1. The shop front ignores
            // these for its window and uses u and v over the whole tile.
            float fu = std::fmod(u * 2, 1.0f), fv = std::fmod(v * 2, 1.0f);
            bool window = shop ? (v > 0.35f && v < 0.9f && u > 0.06f && u < 0.94f)
                               : (fu > 0.2f && fu < 0.8f && fv > 0.22f && fv < 0.78f);
            bool sill = !shop && fu > 0.17f && fu < 0.83f && fv >= 0.78f && fv < 0.84f;
            if (shop && v > 0.2f && v <= 0.32f) {
                bool stripe = static_cast<int>(u * 10) % 2 == 0;
                return stripe ? std::array<float, 4>{0.85f, 0.2f, 0.2f, 1}
                              : std::array<float, 4>{0.95f, 0.95f, 0.95f, 1};
            }
            if (window) {
                // The reflection fades from 0.65 at the top of the pane to 0.3 at the bottom; the
                // divisors are the window heights, 0.9 - 0.35 and 0.78 - 0.22.
                float sky =
                    0.3f + 0.35f * (1 - (shop ? (v - 0.35f) / 0.55f : (fv - 0.22f) / 0.56f));
                // The four bays get the distinct numbers 0, 1, 3 and 4. The hash depends on
                // nothing else here, so an ordinary window is lit or dark as a whole.
                int id = static_cast<int>(u * 2) + static_cast<int>(v * 2) * 3;
                float lit = hash(id, 3, 41) > 0.8f ? 0.25f : 0.0f;
                return std::array<float, 4>{0.16f + sky * 0.3f + lit,
                                            0.22f + sky * 0.35f + lit * 0.8f, 0.32f + sky * 0.45f,
                                            1};
            }
            if (sill) return solid({0.75f, 0.74f, 0.72f}, 1);
            return solid(wall, 0.9f + 0.1f * n);
        });
    }
    if (name == "facade_glass" || name == "facade_flats" || name == "facade_brick" ||
        name == "facade_stone") {
        // Other faces of the street, at the same scale as "building" (two storeys by two
        // bays per tile, v top-down) so they can stand side by side.
        tile = 6;
        // The first letter after "facade_" selects the style: g, f or b, with anything else
        // falling through to stone. A further facade needs its own first letter.
        const char style = name[7];
        return paint(size, [style](float u, float v) {
            const float fu = std::fmod(u * 2, 1.0f), fv = std::fmod(v * 2, 1.0f);
            const int bay = static_cast<int>(u * 2), floor = static_cast<int>(v * 2);
            const float n = fbm(u, v, 61);
            // Glass between two heights of the storey. Despite its name, lit_chance is a
            // threshold: a higher value lights fewer windows, and 0.75 lights about a quarter of
            // them.
            auto pane = [&](float top, float bottom, float lit_chance) {
                float sky = 0.3f + 0.4f * (1 - (fv - top) / (bottom - top));
                float lit = hash(bay, floor, 67) > lit_chance ? 0.22f : 0.0f;
                return std::array<float, 4>{0.15f + sky * 0.28f + lit, 0.21f + sky * 0.34f + lit,
                                            0.3f + sky * 0.45f + lit * 0.4f, 1};
            };
            if (style == 'g') {
                // Curtain wall: tinted glass between thin mullions, a dark band at each floor.
                if (fv > 0.86f) return std::array<float, 4>{0.22f, 0.25f, 0.28f, 1};
                // Eight mullions per tile, so four to each bay. The floor band is tested first and
                // therefore runs across them unbroken.
                if (std::fmod(u * 8, 1.0f) < 0.06f)
                    return std::array<float, 4>{0.5f, 0.53f, 0.56f, 1};
                float sky = 0.35f + 0.45f * (1 - fv / 0.86f) + 0.1f * n;
                return std::array<float, 4>{0.2f + sky * 0.25f, 0.32f + sky * 0.3f,
                                            0.38f + sky * 0.38f, 1};
            }
            if (style == 'f') {
                // Flats: wide windows over a balcony slab with a railing.
                if (fv > 0.7f && fv < 0.76f && fu > 0.06f && fu < 0.94f)
                    return std::array<float, 4>{0.62f, 0.6f, 0.58f, 1};
                if (fv >= 0.76f && fv < 0.9f && fu > 0.06f && fu < 0.94f) {
                    // Forty bars per tile, each a quarter of its spacing wide, under a solid top
                    // rail. Between the bars the code falls through to the wall colour, because
                    // the windows end at 0.7.
                    bool rail = std::fmod(u * 40, 1.0f) < 0.25f || fv < 0.78f;
                    if (rail) return std::array<float, 4>{0.35f, 0.36f, 0.38f, 1};
                }
                if (fu > 0.12f && fu < 0.88f && fv > 0.18f && fv < 0.7f)
                    return pane(0.18f, 0.7f, 0.75f);
                float w = 0.9f + 0.1f * n;
                return std::array<float, 4>{0.9f * w, 0.88f * w, 0.82f * w, 1};
            }
            if (style == 'b') {
                // Brick with white-framed sash windows.
                bool frame = fu > 0.25f && fu < 0.75f && fv > 0.16f && fv < 0.8f;
                // The glass lies 0.03 inside the frame on all sides. Whatever is in the frame but
                // not in the glass reaches the white return further down.
                if (frame && fu > 0.28f && fu < 0.72f && fv > 0.19f && fv < 0.77f) {
                    if (std::fabs(fv - 0.48f) < 0.015f || std::fabs(fu - 0.5f) < 0.012f)
                        return std::array<float, 4>{0.92f, 0.92f, 0.9f, 1};
                    return pane(0.19f, 0.77f, 0.8f);
                }
                if (frame || (fv >= 0.8f && fv < 0.85f && fu > 0.22f && fu < 0.78f))
                    return std::array<float, 4>{0.9f, 0.9f, 0.87f, 1};
                int row = static_cast<int>(v * 24);
                // Odd rows shift by half a brick; here bu is measured in bricks, 12 to a tile, so
                // the shift is 0.5.
                float shift = (row % 2) * 0.5f;
                float bu = std::fmod(u * 12 + shift, 1.0f), bv = std::fmod(v * 24, 1.0f);
                if (bu < 0.08f || bv < 0.14f) return std::array<float, 4>{0.7f, 0.68f, 0.64f, 1};
                float tone = 0.82f + 0.22f * hash(static_cast<int>(u * 12 + shift), row, 71);
                return std::array<float, 4>{0.56f * tone, 0.28f * tone, 0.2f * tone, 1};
            }
            // Stone: tall windows, a cornice under each floor, rusticated ground courses.
            if (fv > 0.9f) {
                // The cornice is light in its upper half and dark in its lower half, like a shadow
                // beneath it.
                float shade = fv > 0.95f ? 0.72f : 0.95f;
                return std::array<float, 4>{0.86f * shade, 0.8f * shade, 0.68f * shade, 1};
            }
            if (fu > 0.3f && fu < 0.7f && fv > 0.12f && fv < 0.82f) {
                // A rounded head on each window.
                float dx = (fu - 0.5f) / 0.2f, dy = (fv - 0.22f) / 0.1f;
                // Below 0.22 the window is a plain rectangle; above, only points inside the
                // ellipse are glass. At fu = 0.66, fv = 0.14 both terms are 0.64, the sum 1.28
                // exceeds 1, and the point stays wall.
                if (fv > 0.22f || dx * dx + dy * dy < 1) return pane(0.12f, 0.82f, 0.85f);
            }
            float w = 0.88f + 0.12f * n - (std::fmod(v * 16, 1.0f) < 0.05f ? 0.06f : 0.0f);
            return std::array<float, 4>{0.88f * w, 0.82f * w, 0.7f * w, 1};
        });
    }
    if (name == "roof") {
        return paint(size, [&](float u, float v) {
            return solid({0.38f, 0.37f, 0.36f}, 0.85f + 0.25f * fbm(u, v, 43));
        });
    }
    // Names handled from here on use the mesh's own texture coordinates. A tiled material has to
    // be placed above this line or set the mapping itself.
    mapping = Mapping::MeshUv;
    tile = 1;
    if (name == "clouds") {
        // Scattered fair-weather clouds: coverage in alpha, a little shading in the colour.
        alpha = true;
        return paint(size, [&](float u, float v) {
            float n = noise(u, v, 4, 51) * 0.55f + fbm(u, v, 53) * 0.45f;
            // No cloud where the noise is below 0.56 and full cover from 0.72 up. The alpha below
            // smooths this ramp and stops at 0.92, so even dense cloud lets a little through.
            float a = std::clamp((n - 0.56f) / 0.16f, 0.0f, 1.0f);
            float shade = std::clamp(0.5f + (noise(u, v, 16, 57) - 0.5f) + a * 0.3f, 0.0f, 1.0f);
            return std::array<float, 4>{shade, shade, shade, a * a * (3 - 2 * a) * 0.92f};
        });
    }
    if (name == "marker") {
        alpha = true;
        return paint(size, [](float u, float v) {
            float d = std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f)) * 2;
            // The ring peaks at 0.85 of the radius and fades to nothing 0.1 to either side. The
            // inner glow falls from 0.4 at the centre to 0.15 at the rim, and the larger of the
            // two is used.
            float ring = std::clamp(1 - std::fabs(d - 0.85f) * 10, 0.0f, 1.0f);
            float inner = d < 1 ? 0.25f * (1 - d) + 0.15f : 0.0f;
            float a = std::max(ring, inner);
            return std::array<float, 4>{1, 1, 1, d < 1.0f ? a : 0.0f};
        });
    }
    if (name == "coin") {
        return paint(size, [](float u, float v) {
            P p{u * 2 - 1, 1 - v * 2};
            float shade = 1;
            if (std::fabs(sd_circle(p, 0.78f)) < 0.05f) shade = 0.75f;
            if (sd_star(p, 0.5f, 0.45f) < 0) shade = 0.82f;
            return std::array<float, 4>{shade, shade, shade, 1};
        });
    }
    if (name.rfind("rim_", 0) == 0) {
        // Wheel faces: tyre, rim and the style's pattern, on a cylinder's round caps.
        const std::string style = name.substr(4);
        // Checked before painting because the last branch below would draw any other style as a
        // five-spoke rim, and a mistyped name would never be reported as unknown.
        if (style != "steel" && style != "spokes" && style != "chrome" && style != "gold" &&
            style != "sport" && style != "sport_black" && style != "gold_spoke")
            return {};
        return paint(size, [style](float u, float v) {
            P p{u * 2 - 1, v * 2 - 1};
            float r = len(p);
            float a = std::atan2(p.y, p.x);
            if (r > 0.78f) return std::array<float, 4>{0.1f, 0.1f, 0.11f, 1};    // tyre
            if (r > 0.72f) return std::array<float, 4>{0.55f, 0.55f, 0.57f, 1};  // lip
            float shade = 0.85f;
            if (style == "steel") {
                // cos(a * 6) peaks six times around, giving six dark holes between radius 0.40 and
                // 0.56.
                float hole = std::fabs(r - 0.48f) < 0.08f && std::cos(a * 6) > 0.6f ? 0.35f : 1;
                shade = 0.7f * hole;
            } else if (style == "chrome") {
                shade = 0.8f + 0.2f * std::sin(r * 40) * std::sin(r * 40);
                if (std::fabs(a - 0.8f) < 0.25f) shade = 1;
            } else {
                const bool sport = style.rfind("sport", 0) == 0;
                int spokes = sport ? 10 : 5;
                float width = sport ? 0.08f : 0.2f;
                // Zero at as many evenly spaced angles as there are spokes: with 5, at each
                // multiple of 72 degrees. A small value therefore means close to a spoke's middle.
                float spoke = std::fabs(std::sin(a * static_cast<float>(spokes) / 2));
                // The limit shrinks outwards so the spokes do not fan out: for width 0.2 it is 0.2
                // at r = 0.2 and 0.1 at r = 0.7. Inside 0.2 all is metal.
                bool metal = r < 0.2f || spoke < width * (1.2f - r);
                shade = metal ? (style == "sport_black" ? 0.3f
                                 : style == "gold"      ? 0.95f
                                                        : 0.85f)
                              : 0.12f;
            }
            // Set before the gold test, which needs a shade above 0.5, so the hub cap and the dark
            // gaps stay grey on gold spokes.
            if (r < 0.08f) shade = 0.5f;  // hub cap
            // Gold spokes carry their colour in the texture: the wheel material stays grey.
            if (style == "gold_spoke" && shade > 0.5f)
                return std::array<float, 4>{shade, shade * 0.78f, shade * 0.3f, 1};
            return std::array<float, 4>{shade, shade, shade, 1};
        });
    }
    // The catalogue's decals: a whole livery each, since a fitted decal tints the body white.
    if (name == "decal_checker") {
        // This and the flame livery must come before the general "decal_" branch, which would turn
        // alpha on and find no mark for them.
        return paint(size, [](float u, float v) {
            float s = 0.95f;
            // The strip is 0.28 high, and 0.28 * 7.2 is about 2, so it holds two rows of twelve
            // squares.
            if (v > 0.36f && v < 0.64f)
                s = (static_cast<int>(u * 12) + static_cast<int>((v - 0.36f) * 7.2f)) % 2 == 0
                        ? 0.08f
                        : 0.98f;
            return std::array<float, 4>{s, s, s, 1};
        });
    }
    if (name == "decal_flame") {
        return paint(size, [](float u, float v) {
            // Tongues licking up from the bottom edge, red at the root, yellow at the tips.
            const float tip =
                0.4f + 0.25f * std::fabs(std::sin(u * kPi * 5)) + 0.1f * std::sin(u * kPi * 13);
            const float up = 1 - v;
            if (up >= tip) return std::array<float, 4>{0.96f, 0.96f, 0.95f, 1};
            // Runs from 0 at the bottom edge to 1 at the tongue's tip and blends the colour by it,
            // so short and tall tongues both show the whole range.
            const float k = up / tip;
            return std::array<float, 4>{0.9f + 0.1f * k, 0.15f + 0.7f * k, 0.05f + 0.1f * k, 1};
        });
    }
    if (name.rfind("decal_", 0) == 0) {
        // Decals: white marks on clear, tinted by their material, laid on the body.
        alpha = true;
        const std::string style = name.substr(6);
        // Coverage at a point, 1 for paint and 0 for clear. It stays empty for an unknown style,
        // which is how such a name is rejected below.
        std::function<float(float, float)> mark;
        if (style == "stripes")
            mark = [](float, float v) { return band(v, 0.3f, 0.4f) + band(v, 0.6f, 0.7f); };
        if (style == "band") mark = [](float, float v) { return band(v, 0.35f, 0.65f); };
        if (style == "dots")
            mark = [](float u, float v) {
                // Eight by four cells with a dot of radius 0.3 in each, 0.09 being its square. The
                // cells are half as wide as they are tall in the image, and so are the dots.
                float du = std::fmod(u * 8, 1.0f) - 0.5f, dv = std::fmod(v * 4, 1.0f) - 0.5f;
                return du * du + dv * dv < 0.09f ? 1.0f : 0.0f;
            };
        if (style == "flames")
            mark = [](float u, float v) {
                // Tongues licking up from the bottom edge.
                float tip = 0.35f + 0.25f * std::fabs(std::sin(u * kPi * 5)) +
                            0.1f * std::sin(u * kPi * 13);
                return 1 - v < tip ? 1.0f : 0.0f;
            };
        if (style == "stars")
            mark = [](float u, float v) {
                float cu = std::floor(u * 4) + 0.5f, cv = std::floor(v * 2) + 0.5f;
                // Maps the cell around (cu, cv) to -1..1 and flips v, because the star's upright
                // tip expects y to grow upwards.
                P p{(u * 4 - cu) * 2, -(v * 2 - cv) * 2};
                return sd_star(p, 0.8f, 0.45f) < 0 ? 1.0f : 0.0f;
            };
        if (!mark) return {};
        return paint(size, [&](float u, float v) {
            return std::array<float, 4>{1, 1, 1, std::clamp(mark(u, v), 0.0f, 1.0f)};
        });
    }
    if (name == "taxi_sign") {
        return paint(size, [](float u, float v) {
            // The checks are 16 by 4 over the whole image, but the strip shows only the middle two
            // rows.
            bool check = (static_cast<int>(u * 16) + static_cast<int>(v * 4)) % 2 == 0;
            bool strip = v > 0.25f && v < 0.75f;
            float s = strip ? (check ? 0.1f : 1.0f) : 1.0f;
            return std::array<float, 4>{s, s, s, 1};
        });
    }
    if (name == "glass") {
        return paint(size, [](float u, float v) {
            // u + v is constant along a diagonal, so this band is a slanted streak of reflected
            // light.
            float hl = band(u + v, 0.5f, 0.62f) * 0.3f;
            return std::array<float, 4>{0.35f + hl, 0.5f + hl, 0.62f + hl, 1};
        });
    }
    if (name == "gradient") {
        return paint(size, [](float, float v) {
            float s = 1 - 0.5f * v;
            return std::array<float, 4>{s, s, s, 1};
        });
    }
    return {};
}

// Returns null for an empty or unknown name. The entry is owned by the map through a pointer, so
// its address stays the same when more names are added.
const TextureLibrary::Entry* TextureLibrary::material_texture(const std::string& name) {
    if (name.empty()) return nullptr;
    auto it = materials_.find(name);
    if (it != materials_.end()) return it->second.get();
    auto entry = std::make_unique<Entry>();
    int size = 0;
    auto px = paint_material(name, size, entry->mapping, entry->tile, entry->alpha);
    if (px.empty()) {
        unknown_.insert(name);
        // Storing null makes the next lookup succeed at once, so an unknown name is neither
        // painted nor recorded again.
        materials_[name] = nullptr;
        return nullptr;
    }
    // Smooth, repeating and mipmapped: materials may cover areas larger than one tile and be seen
    // from far away.
    entry->texture.create(size, size, 4, px.data(), true, true, true);
    return (materials_[name] = std::move(entry)).get();
}

// Works like material_texture but has its own map, since names such as "coin" and "gradient" exist
// in both sets with different images.
const Texture* TextureLibrary::sprite(const std::string& name) {
    if (name.empty()) return nullptr;
    auto it = sprites_.find(name);
    if (it != sprites_.end()) return it->second.get();
    auto px = paint_sprite(name, 128);
    if (px.empty()) {
        unknown_.insert(name);
        sprites_[name] = nullptr;
        return nullptr;
    }
    auto tex = std::make_unique<Texture>();
    // Not repeated, so filtering at a sprite's border does not pick up texels from the opposite
    // side. The size must equal the one passed to paint_sprite.
    tex->create(128, 128, 4, px.data(), true, false, true);
    return (sprites_[name] = std::move(tex)).get();
}

}  // namespace fl::render
