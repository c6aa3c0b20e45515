/*
 * Builds the meshes of taxis, traffic and the bus from tables of outline numbers, and hangs them
 * on a car's objects. Profile turns a Shape into cross-sections along z; grid joins rows of points
 * into surfaces, fan closes flat ends, and extrude and block make the small parts out of those
 * two. The public getters make a mesh on first use and then share it between cars, and dress puts
 * the shared meshes together with their materials. Meshes are told apart by address, which is also
 * how they are turned back into scene-file names. Across is x, up is y, and the front of a car is
 * towards positive z.
 */
#include "scenes/vehicle_model.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/game_object.hpp"
#include "engine/mesh_renderer.hpp"
#include "engine/runtime.hpp"

namespace fl {

namespace {

using Shape = VehicleModel::Shape;

// clang-format off
// name, width, front, rear, sill, nose, cowl z/h, roof front/rear/h, deck z/h, tail,
// belt front/rear, tumblehome, bevel, pillars, wheel radius/width/track/front/rear, bumper, trim
const Shape kTaxis[] = {
    // A three-box saloon: long bonnet, upright cabin, a boot.
    {"Cab", 1.8f, 2.25f, -2.3f, 0.2f, 0.78f, 0.75f, 0.95f, 0.05f, -1.1f, 1.45f, -1.65f, 1.0f,
     0.95f, 0.95f, 1.0f, 0.14f, 0.06f, 1, 0.34f, 0.22f, 0.78f, 1.35f, -1.3f, 0.42f,
     Color::rgb(32, 32, 34)},
    // A hatchback: short nose, the roof running to a sloping tailgate.
    {"Runner", 1.8f, 2.05f, -1.95f, 0.2f, 0.8f, 0.65f, 1.0f, -0.05f, -1.45f, 1.5f, -1.9f, 1.05f,
     0.98f, 1.0f, 1.08f, 0.15f, 0.07f, 1, 0.34f, 0.22f, 0.78f, 1.35f, -1.3f, 0.42f,
     Color::rgb(40, 40, 44)},
    // A tall people carrier: stubby bonnet, a long raked screen, a square back.
    {"Express", 1.8f, 2.3f, -2.3f, 0.22f, 0.9f, 1.35f, 1.15f, 0.55f, -2.2f, 1.95f, -2.28f, 1.12f,
     1.05f, 1.12f, 1.15f, 0.1f, 0.08f, 2, 0.34f, 0.22f, 0.78f, 1.35f, -1.3f, 0.45f,
     Color::rgb(45, 45, 50)},
    // A long, low classic with a fastback and bright bumpers.
    {"Owl", 1.8f, 2.45f, -2.45f, 0.18f, 0.76f, 0.55f, 0.9f, -0.25f, -1.05f, 1.32f, -1.85f, 0.92f,
     0.9f, 0.88f, 0.92f, 0.13f, 0.05f, 1, 0.34f, 0.22f, 0.78f, 1.35f, -1.3f, 0.4f,
     Color::rgb(190, 192, 198)},
};

// In a row, the z values must rise from rear through deck, roof rear, roof front and cowl to
// front, because Profile::top walks them in that order. A row's place is its index in traffic(),
// and its name is what scene files look up, so reordering or renaming rows changes which car is
// meant.
const Shape kTraffic[] = {
    {"Saloon", 1.76f, 2.2f, -2.2f, 0.2f, 0.75f, 0.7f, 0.92f, 0.0f, -1.05f, 1.42f, -1.6f, 0.98f,
     0.93f, 0.92f, 0.98f, 0.14f, 0.06f, 1, 0.32f, 0.2f, 0.76f, 1.35f, -1.35f, 0.4f,
     Color::rgb(30, 30, 32)},
    {"Hatch", 1.72f, 1.95f, -1.9f, 0.2f, 0.78f, 0.6f, 0.98f, -0.1f, -1.5f, 1.45f, -1.85f, 1.0f,
     0.96f, 0.98f, 1.04f, 0.15f, 0.07f, 1, 0.31f, 0.2f, 0.74f, 1.25f, -1.25f, 0.42f,
     Color::rgb(36, 36, 40)},
    {"Offroader", 1.84f, 2.2f, -2.15f, 0.32f, 1.0f, 0.85f, 1.2f, 0.15f, -1.9f, 1.75f, -2.1f, 1.25f,
     1.2f, 1.2f, 1.25f, 0.12f, 0.08f, 2, 0.38f, 0.24f, 0.78f, 1.4f, -1.35f, 0.55f,
     Color::rgb(28, 28, 30)},
    {"Van", 1.85f, 2.3f, -2.3f, 0.28f, 0.95f, 1.55f, 1.2f, 0.9f, -2.25f, 2.05f, -2.29f, 1.2f,
     1.1f, 1.2f, 1.2f, 0.06f, 0.07f, 3, 0.34f, 0.22f, 0.78f, 1.5f, -1.55f, 0.45f,
     Color::rgb(60, 62, 66)},
    {"Pickup", 1.82f, 2.3f, -2.3f, 0.3f, 1.0f, 0.9f, 1.18f, 0.3f, -0.5f, 1.75f, -0.6f, 1.1f,
     1.08f, 1.18f, 1.15f, 0.1f, 0.06f, 0, 0.37f, 0.24f, 0.8f, 1.5f, -1.45f, 0.5f,
     Color::rgb(150, 152, 156)},
    {"Coupe", 1.78f, 2.15f, -2.15f, 0.17f, 0.76f, 0.6f, 0.88f, -0.3f, -0.9f, 1.27f, -1.75f, 0.9f,
     0.88f, 0.85f, 0.9f, 0.14f, 0.05f, 0, 0.33f, 0.22f, 0.76f, 1.35f, -1.3f, 0.38f,
     Color::rgb(25, 25, 27)},
};

const Shape kBus{"Bus", 2.5f, 5.75f, -5.75f, 0.35f, 1.25f, 5.72f, 1.25f, 5.55f, -5.6f, 3.1f,
                 -5.72f, 1.35f, 1.25f, 1.25f, 1.35f, 0.05f, 0.08f, 5, 0.5f, 0.3f, 1.0f, 4.3f, -3.4f,
                 0.45f, Color::rgb(40, 42, 46)};
// clang-format on

const Color kGlass = Color::rgb(38, 50, 64);
const Color kScreen = Color::rgb(62, 80, 98);  // the screens catch more sky
const Color kDark = Color::rgb(16, 16, 18);
const Color kHead = Color::rgb(255, 246, 215);
const Color kTail = Color::rgb(170, 14, 10);
const Color kAmber = Color::rgb(255, 140, 25);
const Color kBrake = Color::rgb(255, 36, 24);
const Color kPlate = Color::rgb(235, 232, 215);

// The fallback is returned as it stands, so it must already have unit length. The limit keeps a
// vanishing sum of normals from being divided by almost nothing.
Vec3 safe_normal(Vec3 n, Vec3 fallback) {
    const float l = n.length();
    return l > 1e-8f ? n / l : fallback;
}

// Appends triangles to a mesh; coloured meshes carry a colour and a glow per vertex.
struct Builder {
    Mesh& m;
    bool coloured;
    bool own = false;  // the colours show instead of the material's

    // In a coloured mesh the colour, own-colour and glow arrays grow in step with the positions,
    // one entry to a vertex. In a plain mesh they stay empty and the colour and glow passed in are
    // dropped.
    std::uint32_t vert(Vec3 p, Vec3 n, Vec2 uv, Color c, float glow) {
        m.positions.push_back(p);
        m.normals.push_back(n);
        m.uvs.push_back(uv);
        if (coloured) {
            m.colors.push_back(c);
            m.own_color.push_back(own ? 1 : 0);
            m.glow.push_back(glow);
        }
        return static_cast<std::uint32_t>(m.positions.size() - 1);
    }
    void tri(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        m.indices.insert(m.indices.end(), {a, b, c});
    }
};

struct Look {
    Look(Color c = Color::white(), float g = 0) : color(c), glow(g) {}
    Color color;
    float glow;
    std::function<Vec2(Vec3)> uv;  // none: (0, 0)
};

Vec2 uv_of(const Look& l, Vec3 p) {
    return l.uv ? l.uv(p) : Vec2{};
}

// A surface between `rows` rows of `points` points: smooth from row to row, creased from
// point to point (every segment has its own vertices), so bevels read as bevels.
void grid(Builder& b, int rows, int points, bool wrap_points, bool wrap_rows,
          const std::function<Vec3(int, int)>& at, const Look& look) {
    // A closed line of points has one segment more than an open one: the body's 14-point loop
    // gives 14, a 6-point tyre profile gives 5. The same goes for quads between rows.
    const int segments = wrap_points ? points : points - 1;
    const int quads = wrap_rows ? rows : rows - 1;
    for (int k = 0; k < segments; ++k) {
        const int k1 = (k + 1) % points;
        auto face = [&](int i) {
            const int i1 = (i + 1) % rows;
            const Vec3 a = at(i, k), c = at(i, k1), a1 = at(i1, k), c1 = at(i1, k1);
            // The cross product of a quad's diagonals copes with quads that aren't flat and points
            // the way the triangles below wind. With a at (0, 0), c at (1, 0) and a1 at (0, 1), it
            // points to +z.
            Vec3 n = (c1 - a).cross(a1 - c);
            // A row that shrinks to a point still has the two edges of a triangle.
            if (n.length() < 1e-9f) n = (c - a).cross(a1 - a);
            if (n.length() < 1e-9f) n = (c1 - a1).cross(a1 - a);
            return n;
        };
        std::vector<Vec3> faces(static_cast<std::size_t>(quads));
        for (int i = 0; i < quads; ++i) faces[static_cast<std::size_t>(i)] = face(i);
        // A segment owns two vertices for each row, the even one at point k and the odd one at k +
        // 1. The next segment adds its own copy of the shared point, and that copy is what keeps
        // the crease sharp.
        const auto base = static_cast<std::uint32_t>(b.m.positions.size());
        for (int i = 0; i < rows; ++i) {
            Vec3 n{};
            // Unit normals of the quads before and after a row are added, so a long quad weighs no
            // more than a short one. An end row has a single neighbour, unless the rows wrap and
            // row 0 also takes the last quad.
            if (i < quads) n += faces[static_cast<std::size_t>(i)].normalized();
            if (i > 0)
                n += faces[static_cast<std::size_t>(i - 1)].normalized();
            else if (wrap_rows)
                n += faces[static_cast<std::size_t>(quads - 1)].normalized();
            const Vec3 p = at(i, k), q = at(i, k1);
            const Vec3 across = q - p;
            // If the neighbouring faces give no direction, the line from p to q turned a quarter
            // clockwise stands in. For an anticlockwise loop that is outwards: a bottom edge
            // running to +x gives -y. If p and q coincide as well, up is used.
            n = safe_normal(n, safe_normal({across.y, -across.x, 0}, Vec3::up()));
            b.vert(p, n, uv_of(look, p), look.color, look.glow);
            b.vert(q, n, uv_of(look, q), look.color, look.glow);
        }
        for (int i = 0; i < quads; ++i) {
            const auto r0 = base + static_cast<std::uint32_t>(i * 2);
            // The remainder brings the last quad back to row 0 when the rows wrap; without
            // wrapping, i + 1 stays below `rows` and it changes nothing.
            const auto r1 = base + static_cast<std::uint32_t>(((i + 1) % rows) * 2);
            b.tri(r0, r0 + 1, r1 + 1);
            b.tri(r0, r1 + 1, r1);
        }
    }
}

// A flat cap: a fan from `centre` over a closed loop, wound to face `normal` whichever way
// the loop runs.
void fan(Builder& b, const std::vector<Vec3>& loop, Vec3 centre, Vec3 normal, const Look& look) {
    const auto c = b.vert(centre, normal, uv_of(look, centre), look.color, look.glow);
    const auto first = static_cast<std::uint32_t>(b.m.positions.size());
    for (const Vec3& p : loop) b.vert(p, normal, uv_of(look, p), look.color, look.glow);
    const auto n = static_cast<std::uint32_t>(loop.size());
    // The sum is twice the loop's area, pointing to the side from which the loop runs
    // anticlockwise. extrude's back cap shows the use: its section runs anticlockwise seen from +z
    // while its normal is -z, so the dot product is negative and the triangles are reversed.
    Vec3 turn{};
    for (std::uint32_t i = 0; i < n; ++i)
        turn += (loop[i] - centre).cross(loop[(i + 1) % n] - centre);
    const bool reverse = turn.dot(normal) < 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t p = first + i, q = first + (i + 1) % n;
        if (reverse)
            b.tri(c, q, p);
        else
            b.tri(c, p, q);
    }
}

// A closed section (x, y) extruded along z, from z0 to z1, with its ends chamfered by `bevel`.
void extrude(Builder& b, const std::vector<Vec2>& section, float z0, float z1, float bevel,
             const Look& look) {
    // The section has to run anticlockwise seen from +z for the sides to face outwards; the caps
    // sort out their own winding. `mid` is the average of the corners, and the ends shrink towards
    // it.
    Vec2 mid{};
    for (Vec2 p : section) mid = mid + p;
    mid = mid * (1.0f / static_cast<float>(section.size()));
    float radius = 0;
    for (Vec2 p : section) radius = std::max(radius, (p - mid).length());
    // The end rows are scaled rather than offset: a bevel of 0.02 on a section reaching 0.2 from
    // its middle draws the ends in to 0.9 of their size.
    const float shrink = radius > 0 ? std::max(0.0f, 1 - bevel / radius) : 1;
    // Each chamfer may take at most 45 percent of the length, so the two can't cross. The brake
    // lamps need this: 0.04 deep with a bevel of 0.02, they get 0.018 at either end and keep a
    // flat band of 0.004.
    bevel = std::min(bevel, (z1 - z0) * 0.45f);
    const float zs[4] = {z0, z0 + bevel, z1 - bevel, z1};
    const int rows = bevel > 0 ? 4 : 2;
    auto row_z = [&](int i) { return rows == 4 ? zs[i] : (i == 0 ? z0 : z1); };
    auto at = [&](int i, int k) {
        Vec2 p = section[static_cast<std::size_t>(k)];
        if (rows == 4 && (i == 0 || i == 3)) p = mid + (p - mid) * shrink;
        return Vec3{p.x, p.y, row_z(i)};
    };
    const int n = static_cast<int>(section.size());
    grid(b, rows, n, true, false, at, look);
    std::vector<Vec3> back, front;
    for (int k = 0; k < n; ++k) {
        back.push_back(at(0, k));
        front.push_back(at(rows - 1, k));
    }
    fan(b, back, {mid.x, mid.y, z0}, {0, 0, -1}, look);
    fan(b, front, {mid.x, mid.y, z1}, {0, 0, 1}, look);
}

// A rectangle with its corners cut by `bevel`, round `centre`.
std::vector<Vec2> rounded_rect(Vec2 centre, float w, float h, float bevel) {
    const float x = w * 0.5f, y = h * 0.5f;
    // Capping the cut at 0.9 of the shorter half side leaves some straight edge on thin parts: a
    // side of 0.02 allows a cut of 0.009. With no bevel the plain four corners are returned, as
    // eight would fall together in pairs.
    const float c = std::min({bevel, x * 0.9f, y * 0.9f});
    if (c <= 0)
        return {centre + Vec2{-x, -y}, centre + Vec2{x, -y}, centre + Vec2{x, y},
                centre + Vec2{-x, y}};
    const Vec2 pts[8] = {{-x + c, -y}, {x - c, -y}, {x, -y + c}, {x, y - c},
                         {x - c, y},   {-x + c, y}, {-x, y - c}, {-x, -y + c}};
    std::vector<Vec2> out;
    for (Vec2 p : pts) out.push_back(centre + p);
    return out;
}

// A bevelled box.
void block(Builder& b, Vec3 centre, Vec3 size, float bevel, const Look& look) {
    extrude(b, rounded_rect({centre.x, centre.y}, size.x, size.y, bevel), centre.z - size.z * 0.5f,
            centre.z + size.z * 0.5f, bevel, look);
}

// A profile (distance from the axis, height along it) turned about the y axis.
void turn_y(Builder& b, const std::vector<Vec2>& profile, int segments, const Look& look) {
    // Rows are angles and wrap round; the profile stays open, so its ends aren't joined to each
    // other. A profile point at distance 0 is the same place at every angle, and the quads
    // touching it shrink to triangles, which grid can take.
    auto at = [&](int i, int k) {
        const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
        const Vec2 p = profile[static_cast<std::size_t>(k)];
        return Vec3{p.x * std::cos(a), p.y, p.x * std::sin(a)};
    };
    grid(b, segments, static_cast<int>(profile.size()), false, true, at, look);
}

// ---- The body -------------------------------------------------------------------------

struct Profile {
    const VehicleModel::Shape& s;
    bool coarse = false;  // sections only where the outline bends, for the far version

    // Height of the body's top at z: tail, boot, rear screen, roof, windscreen, bonnet.
    float top(float z) const {
        // Straight lines between six key points. Halfway up the Cab's windscreen, at z = 0.4, t is
        // (0.4 - 0.05) / 0.7 = 0.5 and the height falls from 1.45 towards 0.95, to 1.2. Beyond
        // either end the end height holds, and the 1e-4 keeps two key points at one z from
        // dividing by zero.
        const Vec2 pts[6] = {{s.rear, s.tail},       {s.deck_z, s.deck}, {s.roof_rear, s.roof},
                             {s.roof_front, s.roof}, {s.cowl_z, s.cowl}, {s.front, s.nose}};
        if (z <= pts[0].x) return pts[0].y;
        for (int i = 0; i < 5; ++i) {
            if (z <= pts[i + 1].x) {
                const float t = (z - pts[i].x) / std::max(pts[i + 1].x - pts[i].x, 1e-4f);
                return pts[i].y + (pts[i + 1].y - pts[i].y) * t;
            }
        }
        return pts[5].y;
    }
    // Outside the cabin the belt is the top itself, so the glass band there has no height. Within
    // it the line runs straight from rear to front, 0.975 at the middle of the Cab's cabin, but is
    // held below the top where the screens slope down.
    float belt(float z) const {
        if (z <= s.deck_z || z >= s.cowl_z) return top(z);
        const float t = (z - s.deck_z) / (s.cowl_z - s.deck_z);
        return std::min(top(z), s.belt_rear + (s.belt_front - s.belt_rear) * t);
    }
    float arch_radius() const { return s.wheel_radius + 0.07f; }
    // The underside, lifted round the wheels into arches.
    float sill(float z) const {
        float y = s.sill;
        for (float axle : {s.front_axle, s.rear_axle}) {
            // At the edge of an arch the underside jumps straight from the sill to axle height,
            // and over the axle it reaches the wheel radius plus the arch radius: 0.34 + 0.41 =
            // 0.75 on the Cab.
            const float dz = std::fabs(z - axle), r = arch_radius();
            if (dz <= r) y = std::max(y, s.wheel_radius + std::sqrt(r * r - dz * dz));
        }
        // Keeps the lower bevel below the belt's bevel, with 0.01 to spare, so the section can't
        // fold over itself. Over the Cab's front axle the belt is at 0.882 and the limit 0.752,
        // hardly above the arch's 0.75.
        return std::min(y, belt(z) - 2.0f * s.bevel - 0.01f);
    }
    // Right half of the section at z, from the bottom edge round to the roof's edge.
    std::array<Vec2, 6> half(float z) const {
        const float hw = s.width * 0.5f, b = s.bevel;
        const float lo = sill(z), t = top(z), belt_y = belt(z);
        const float mid_belt = (s.belt_front + s.belt_rear) * 0.5f;
        // How much of the full window height there is at this z, from 0 on the bonnet and boot to
        // 1 under the roof. The sides lean in by that share of the tumblehome, so the cabin
        // narrows gradually along the screens. Under the Cab's roof the lean is the full 0.14, and
        // the roof's edge lies at 0.9 - 0.09 - 0.14 = 0.67.
        const float glass =
            std::clamp((t - belt_y) / std::max(s.roof - mid_belt, 0.05f), 0.0f, 1.0f);
        const float in = s.tumblehome * glass;
        return {{{hw - b, lo},
                 {hw, lo + b},
                 {hw, belt_y - b},
                 {hw - b * 0.5f, belt_y},
                 {hw - b * 0.5f - in, std::max(belt_y, t - b)},
                 {hw - b * 1.5f - in, t}}};
    }
    float crown() const { return 0.015f * s.width; }
    // The whole section as a loop: bottom middle, right side, roof middle, left side.
    std::vector<Vec2> loop(float z) const {
        // The loop has 14 points, and other code counts on their places: 0 is the bottom middle, 1
        // to 6 the right side going up, 7 the roof middle, 8 to 13 the left side going down. The
        // side glass is 4 to 5 and 9 to 10, and the screens are 6 to 8. Adding a point means
        // changing those numbers too.
        const auto h = half(z);
        std::vector<Vec2> out;
        out.push_back({0, h[0].y});
        for (Vec2 p : h) out.push_back(p);
        out.push_back({0, top(z) + crown()});
        for (int i = 5; i >= 0; --i)
            out.push_back({-h[static_cast<std::size_t>(i)].x, h[static_cast<std::size_t>(i)].y});
        return out;
    }
    // Where the sections are taken: every key point of the profile, round the arches, and
    // evenly between.
    std::vector<float> stations() const {
        std::vector<float> z{s.rear,       s.rear + s.bevel, s.deck_z,          s.roof_rear,
                             s.roof_front, s.cowl_z,         s.front - s.bevel, s.front};
        const float r = arch_radius();
        const int arch_steps = coarse ? 4 : 10;
        for (float axle : {s.front_axle, s.rear_axle}) {
            // A station 0.01 beyond the arch on both sides holds the sill down until just before
            // the jump, so the edge of the arch comes out almost upright and not as a long slope
            // from the last station.
            z.push_back(axle - r - 0.01f);
            z.push_back(axle + r + 0.01f);
            for (int i = 0; i <= arch_steps; ++i)
                z.push_back(axle - r + 2 * r * static_cast<float>(i) / float(arch_steps));
        }
        if (!coarse)
            for (float v = s.rear; v < s.front; v += 0.25f) z.push_back(v);
        // The stations were gathered group by group, so they are sorted before near-doubles are
        // dropped. Clamping pulls arch points that overhang the car back to its ends, and a gap of
        // 0.004 or less counts as the same station, which avoids sliver quads.
        std::sort(z.begin(), z.end());
        std::vector<float> out;
        for (float v : z) {
            v = std::clamp(v, s.rear, s.front);
            if (out.empty() || v - out.back() > 0.004f) out.push_back(v);
        }
        return out;
    }
};

// The loop at row i of `zs`, the end rows drawn in by the bevel.
std::vector<Vec2> body_loop(const Profile& p, const std::vector<float>& zs, std::size_t i) {
    std::vector<Vec2> l = p.loop(zs[i]);
    if (i != 0 && i + 1 != zs.size()) return l;
    // Points 0 and 7 are the bottom and roof middles, so they give the height. At the Cab's front
    // that runs from 0.2 to 0.807, and losing a bevel of 0.06 at top and bottom scales it by 0.487
    // / 0.607, about 0.8. The width goes from 0.9 to 0.84 a side.
    const float lo = l[0].y, hi = l[7].y, mid = (lo + hi) * 0.5f, b = p.s.bevel;
    const float hw = p.s.width * 0.5f;
    const float sx = (hw - b) / hw,
                sy = std::max(0.0f, (hi - lo - 2 * b) / std::max(hi - lo, 0.01f));
    for (Vec2& v : l) v = {v.x * sx, mid + (v.y - mid) * sy};
    return l;
}

// Moves a polyline of section points outwards (the loops run anticlockwise).
std::vector<Vec2> pushed_out(const std::vector<Vec2>& pts, float by) {
    std::vector<Vec2> out;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        // Adds the outward normals of the segments on both sides of a point; an end point has just
        // one. For a segment going straight up the right side, the normal is +x. A point whose
        // neighbours coincide with it stays where it is.
        Vec2 n{};
        auto add = [&](Vec2 a, Vec2 c) {
            Vec2 d = c - a;
            const float l = d.length();
            if (l > 1e-6f) n = n + Vec2{d.y / l, -d.x / l};
        };
        if (i > 0) add(pts[i - 1], pts[i]);
        if (i + 1 < pts.size()) add(pts[i], pts[i + 1]);
        const float l = n.length();
        out.push_back(l > 1e-6f ? pts[i] + n * (by / l) : pts[i]);
    }
    return out;
}

// A strip of the body's surface between loop points `from`..`to`, over rows z0..z1, lifted
// off it: glass.
void skin(Builder& b, const Profile& p, int from, int to, float z0, float z1, const Look& look) {
    // Strips too short to read as glass are left out. The Van's rear screen is one: from -2.27 to
    // -2.25 is 0.02.
    if (z1 - z0 < 0.05f) return;
    std::vector<float> zs;
    // Takes the body's own stations between the two ends, so the glass bends where the body under
    // it bends. With other rows, the body could poke through the 0.012 by which the glass is
    // lifted.
    for (float z : p.stations())
        if (z > z0 && z < z1) zs.push_back(z);
    zs.insert(zs.begin(), z0);
    zs.push_back(z1);
    std::vector<std::vector<Vec2>> rows;
    for (float z : zs) {
        const auto l = p.loop(z);
        rows.push_back(pushed_out({l.begin() + from, l.begin() + to + 1}, 0.012f));
    }
    grid(
        b, static_cast<int>(zs.size()), to - from + 1, false, false,
        [&](int i, int k) {
            const Vec2 v = rows[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)];
            return Vec3{v.x, v.y, zs[static_cast<std::size_t>(i)]};
        },
        look);
}

struct Lamps {
    float head_y, head_x, tail_y, tail_x;
    Vec3 head, tail;  // sizes
};

// The tail lamps, the brake lamps over them and the indicator positions are worked out from this
// one place, so they stay lined up. On the Cab the headlamp is centred at x 0.62, y 0.65, halfway
// between 0.52, just above the bumper, and the nose at 0.78; the tail lamp is at x 0.67, y 0.815.
Lamps lamps_of(const VehicleModel::Shape& s) {
    const float hw = s.width * 0.5f;
    Lamps l{};
    const bool big = s.width > 2.2f;
    l.head = {big ? 0.36f : 0.3f, 0.12f, 0.05f};
    l.tail = {big ? 0.22f : 0.3f, big ? 0.3f : 0.13f, 0.05f};
    const float face_lo = s.bumper + 0.1f;
    l.head_y = face_lo + std::max(0.07f, (s.nose - face_lo) * 0.5f);
    l.head_x = hw - 0.13f - l.head.x * 0.5f;
    l.tail_y = std::max(face_lo + l.tail.y * 0.5f + 0.02f, s.tail - 0.07f - l.tail.y * 0.5f);
    l.tail_x = hw - 0.08f - l.tail.x * 0.5f;
    return l;
}

// `coarse`: the far version, the same outline and colours in far fewer triangles.
MeshPtr make_body(const VehicleModel::Shape& s, bool coarse) {
    auto mesh = std::make_shared<Mesh>();
    mesh->shape = MeshShape::Custom;
    mesh->name = std::string(coarse ? "far_body_" : "body_") + s.name;
    mesh->solid = true;
    // Not coloured: the body carries no colours of its own and takes them from the material, which
    // is how the paint changes without a new mesh.
    Builder b{*mesh, false};
    const Profile p{s, coarse};
    const float rounding = coarse ? 0.0f : 1.0f;  // small blocks go square
    const std::vector<float> zs = p.stations();
    std::vector<std::vector<Vec2>> loops;
    for (std::size_t i = 0; i < zs.size(); ++i) {
        // The far version erases from the highest index down, so that one erase doesn't shift the
        // points still to go. It leaves 10 of the 14, the same ones in each row, as grid needs
        // rows of equal length.
        std::vector<Vec2> l = body_loop(p, zs, i);
        // From afar the sides' two outer corners go, so each side runs straight from the
        // sill's bevel to the belt's: corners cut off a convex stretch, so what is left stays
        // inside it, and the glass above the belt stays clear of it.
        if (coarse)
            for (std::size_t k : {12u, 11u, 3u, 2u}) l.erase(l.begin() + std::ptrdiff_t(k));
        loops.push_back(std::move(l));
    }
    const float len = s.front - s.rear, height = s.roof - s.sill;
    // u runs from 0 at the rear to 1 at the front, and v from 1 at the sill to 0 at the roof. Both
    // sides read the same u, so a picture is mirrored on one of them.
    Look paint;
    // Decals lie along the sides.
    paint.uv = [&](Vec3 v) { return Vec2{(v.z - s.rear) / len, 1 - (v.y - s.sill) / height}; };
    const int n = static_cast<int>(loops[0].size());
    grid(
        b, static_cast<int>(zs.size()), n, true, false,
        [&](int i, int k) {
            const Vec2 v = loops[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)];
            return Vec3{v.x, v.y, zs[static_cast<std::size_t>(i)]};
        },
        paint);
    for (int end = 0; end < 2; ++end) {
        const std::size_t i = end == 0 ? 0 : zs.size() - 1;
        std::vector<Vec3> cap;
        Vec2 mid{};
        for (Vec2 v : loops[i]) {
            cap.push_back({v.x, v.y, zs[i]});
            mid = mid + v;
        }
        mid = mid * (1.0f / static_cast<float>(loops[i].size()));
        // The loop is symmetrical, so the cap's centre goes exactly on x = 0 and just its height
        // comes from the average.
        fan(b, cap, {0, mid.y, zs[i]}, {0, 0, end == 0 ? -1.0f : 1.0f}, paint);
    }
    // Door mirrors in the body colour.
    const float hw = s.width * 0.5f, my = p.belt(s.cowl_z - 0.2f) + 0.07f;
    for (float side : {-1.0f, 1.0f}) {
        // The mirror spans 0.06 to 0.14 beyond the side, so the mesh is wider than the shape's
        // width by 0.28 in all. The arm reaches from 0.03 inside the side to 0.07 outside and
        // bridges the gap; the far version goes without it.
        block(b, {side * (hw + 0.1f), my, s.cowl_z - 0.22f}, {0.08f, 0.11f, 0.17f},
              0.02f * rounding, paint);
        if (!coarse)
            block(b, {side * (hw + 0.02f), my - 0.02f, s.cowl_z - 0.2f}, {0.1f, 0.03f, 0.05f}, 0.0f,
                  paint);
    }
    return mesh;
}

// The caches store a pointer to a function taking just a Shape. A default argument on the longer
// form would not give a function of that type, hence this overload and its like for the detail and
// the whole.
MeshPtr make_body(const VehicleModel::Shape& s) {
    return make_body(s, false);
}

MeshPtr make_detail(const VehicleModel::Shape& s, bool coarse) {
    auto mesh = std::make_shared<Mesh>();
    mesh->shape = MeshShape::Custom;
    mesh->name = std::string(coarse ? "far_detail_" : "detail_") + s.name;
    mesh->solid = true;
    Builder b{*mesh, true, true};
    const Profile p{s, coarse};
    const float rounding = coarse ? 0.0f : 1.0f;
    const float hw = s.width * 0.5f;

    // Glass: side windows between the pillars, then the screens.
    Look glass{kGlass};
    Look screen{kScreen};
    const float pillar = s.width > 2.2f ? 0.12f : 0.09f;
    // The glass length is shared out evenly, with half a pillar taken from both panes at an inner
    // post. The Cab's one pillar gives two panes of span 1.11: from -1.56 to -0.495 and from
    // -0.405 to 0.66, leaving 0.09 between them.
    const float z0 = s.deck_z + pillar, z1 = s.cowl_z - pillar;
    const int panes = s.pillars + 1;
    const float span = (z1 - z0) / static_cast<float>(panes);
    for (int i = 0; i < panes; ++i) {
        const float a = z0 + span * static_cast<float>(i) + (i > 0 ? pillar * 0.5f : 0.0f);
        const float c =
            z0 + span * static_cast<float>(i + 1) - (i + 1 < panes ? pillar * 0.5f : 0.0f);
        skin(b, p, 4, 5, a, c, glass);   // right
        skin(b, p, 9, 10, a, c, glass);  // left
    }
    skin(b, p, 6, 8, s.roof_front, s.cowl_z - 0.02f, screen);
    skin(b, p, 6, 8, s.deck_z + 0.02f, s.roof_rear, screen);

    // Bumpers, grille, plates.
    Look trim{s.trim};
    Look dark{kDark};
    const float bh = s.width > 2.2f ? 0.3f : 0.18f;
    block(b, {0, s.bumper, s.front - 0.06f}, {s.width - 0.02f, bh, 0.2f}, 0.04f * rounding, trim);
    block(b, {0, s.bumper, s.rear + 0.06f}, {s.width - 0.02f, bh, 0.2f}, 0.04f * rounding, trim);
    const Lamps l = lamps_of(s);
    const float grille_h = std::max(0.07f, l.head.y * 0.9f);
    block(b, {0, l.head_y - 0.01f, s.front + 0.005f},
          {std::max(0.3f, 2 * (l.head_x - l.head.x * 0.5f) - 0.1f), grille_h, 0.04f},
          0.01f * rounding, dark);
    Look plate{kPlate};
    block(b, {0, s.bumper, s.front + 0.045f}, {0.42f, 0.1f, 0.02f}, 0.0f, plate);
    // The rear plate sits above the bumper rather than on it: half the bumper plus 0.07 leaves
    // 0.02 clear below the plate's own half height of 0.05.
    block(b, {0, s.bumper + bh * 0.5f + 0.07f, s.rear - 0.005f}, {0.42f, 0.1f, 0.03f}, 0.0f, plate);

    // Lamps: they glow, day and night.
    Look head{kHead, 1.0f};
    Look tail{kTail, 0.8f};
    Look amber{kAmber, 0.8f};
    for (float side : {-1.0f, 1.0f}) {
        block(b, {side * l.head_x, l.head_y, s.front}, l.head, 0.02f * rounding, head);
        // indicators() repeats this hw - 0.075 to say where the front lamps are, so the two must
        // change together.
        block(b, {side * (hw - 0.075f), l.head_y, s.front - 0.01f}, {0.07f, 0.08f, 0.05f},
              0.01f * rounding, amber);
        block(b, {side * l.tail_x, l.tail_y, s.rear}, l.tail, 0.02f * rounding, tail);
    }
    if (s.width > 2.2f) {
        // The destination board over the windscreen.
        block(b, {0, s.roof - 0.22f, s.front - 0.16f}, {s.width * 0.6f, 0.22f, 0.04f}, 0.0f,
              Look{kAmber, 1.0f});
    }

    // Arch lips, and a rubbing strip between the arches.
    const float r = p.arch_radius();
    for (float axle : {s.front_axle, s.rear_axle})
        for (float side : {-1.0f, 1.0f}) {
            const int steps = coarse ? 4 : 12;
            // Half a ring, from axle height in front of the wheel over the top and down behind it.
            // Its inner radius is the one Profile::sill cuts the arch with, so it edges the
            // opening, and 0.004 of clearance keeps it from flickering against the body side.
            grid(
                b, steps + 1, 2, false, false,
                [&](int i, int k) {
                    const float a = kPi * static_cast<float>(i) / static_cast<float>(steps);
                    // Inner edge first on the left, outer first on the right: both lips then
                    // face out, away from the car.
                    const float rr = r + ((k == 0) == (side < 0) ? 0.0f : 0.05f);
                    return Vec3{side * (hw + 0.004f), s.wheel_radius + std::sin(a) * rr,
                                axle + std::cos(a) * rr};
                },
                trim);
        }
    // Starts where the lips end, at the arch radius plus 0.05. On the Cab the strip runs from
    // -0.84 to 0.89.
    const float strip0 = s.rear_axle + r + 0.05f, strip1 = s.front_axle - r - 0.05f;
    for (float side : {-1.0f, 1.0f})
        block(b, {side * (hw + 0.01f), s.sill + 0.14f, (strip0 + strip1) * 0.5f},
              {0.025f, 0.06f, strip1 - strip0}, 0.005f * rounding, trim);
    return mesh;
}

MeshPtr make_detail(const VehicleModel::Shape& s) {
    return make_detail(s, false);
}

MeshPtr make_brake(const VehicleModel::Shape& s) {
    auto mesh = std::make_shared<Mesh>();
    mesh->shape = MeshShape::Custom;
    mesh->name = std::string("brake_") + s.name;
    mesh->solid = true;
    // A mesh of its own, so that the lamps can be switched without touching the rest. The blocks
    // are 0.02 larger than the tail lamps and stand 0.007 further out, enough to hide them when
    // lit.
    Builder b{*mesh, true, true};
    const Lamps l = lamps_of(s);
    for (float side : {-1.0f, 1.0f})
        block(b, {side * l.tail_x, l.tail_y, s.rear - 0.012f},
              {l.tail.x + 0.02f, l.tail.y + 0.02f, 0.04f}, 0.02f, Look{kBrake, 1.0f});
    return mesh;
}

// Body and detail in one mesh: the body takes the paint, the detail keeps its colours. The
// detail goes first: drawn in this order, the glass hides the body behind it before that is
// shaded (a software rasteriser pays for every pixel it shades).
MeshPtr make_whole(const VehicleModel::Shape& s, bool coarse) {
    auto mesh = make_detail(s, coarse);
    mesh->name = std::string(coarse ? "far_car_" : "car_") + s.name;
    const MeshPtr b = make_body(s, coarse);
    const std::size_t n = b->positions.size();
    // Body indices count from 0 in their own mesh, so they are shifted past the detail's vertices
    // when they are copied over.
    const auto base = static_cast<std::uint32_t>(mesh->positions.size());
    auto append = [](auto& to, const auto& from) { to.insert(to.end(), from.begin(), from.end()); };
    append(mesh->positions, b->positions);
    append(mesh->normals, b->normals);
    append(mesh->uvs, b->uvs);
    // The body mesh has no colour arrays, so its vertices get entries here: white, not their own
    // colour, no glow. The 0 in own_color is what lets the material's paint show, and the arrays
    // have to stay as long as the positions.
    mesh->colors.resize(mesh->colors.size() + n, Color::white());
    mesh->own_color.resize(mesh->own_color.size() + n, 0);
    mesh->glow.resize(mesh->glow.size() + n, 0);
    for (std::uint32_t i : b->indices) mesh->indices.push_back(base + i);
    return mesh;
}

MeshPtr make_whole(const VehicleModel::Shape& s) {
    return make_whole(s, false);
}

MeshPtr cached(std::map<const VehicleModel::Shape*, MeshPtr>& cache, const VehicleModel::Shape& s,
               MeshPtr (*make)(const VehicleModel::Shape&)) {
    // The key is the shape's address, so a Shape must stay in place for as long as the cache does.
    // The rows of the static tables do; a copied Shape would get a second mesh of its own.
    auto it = cache.find(&s);
    if (it == cache.end()) it = cache.emplace(&s, make(s)).first;
    return it->second;
}

MeshPtr custom(const char* name) {
    auto m = std::make_shared<Mesh>();
    m->shape = MeshShape::Custom;
    m->name = name;
    return m;
}

// The four roof signs: a lit box, a hat, a strip of light, an advert board.
MeshPtr make_board(int index) {
    auto mesh = custom("roof_board");
    Builder b{*mesh, true};
    Look frame{Color::rgb(40, 40, 44)};
    Look lit{Color::white(), 0.85f};
    switch (index) {
        // An unknown index falls in with the first sign, though roof_board has already clamped
        // what it passes.
        default:
        case 0: {
            block(b, {0, 0.02f, 0}, {0.76f, 0.04f, 0.3f}, 0.01f, frame);
            // Wider at the foot, read from the front and the back.
            lit.uv = [](Vec3 v) { return Vec2{(v.x + 0.35f) / 0.7f, 1 - (v.y - 0.04f) / 0.26f}; };
            // The picture is fitted to the foot, 0.7 wide. At the top the box is 0.56 wide, so the
            // picture is cropped there to u from 0.1 to 0.9 instead of being squeezed.
            extrude(b, {{-0.35f, 0.04f}, {0.35f, 0.04f}, {0.28f, 0.3f}, {-0.28f, 0.3f}}, -0.12f,
                    0.12f, 0.0f, lit);
            break;
        }
        case 1: {
            turn_y(b, {{0, 0.04f}, {0.32f, 0.04f}, {0.32f, 0}, {0, 0}}, 16, frame);
            turn_y(b, {{0.2f, 0.04f}, {0.2f, 0.1f}}, 16, frame);
            // u goes once round the hat by angle, with +x at 0.5 and +z at 0.75, and v falls from
            // 1 at the bottom of the lit part.
            lit.uv = [](Vec3 v) {
                return Vec2{std::atan2(v.z, v.x) / kPi * 0.5f + 0.5f, 1 - (v.y - 0.1f) / 0.26f};
            };
            turn_y(b, {{0.2f, 0.1f}, {0.2f, 0.35f}, {0.18f, 0.37f}, {0, 0.37f}}, 16, lit);
            break;
        }
        case 2: {
            for (float x : {-0.42f, 0.42f})
                block(b, {x, 0.04f, 0}, {0.05f, 0.08f, 0.05f}, 0, frame);
            lit.glow = 1;
            // The strip is too thin for a picture, so v stays at 0.1 and a single line of the
            // texture colours it along its length.
            lit.uv = [](Vec3 v) { return Vec2{(v.x + 0.55f) / 1.1f, 0.1f}; };
            block(b, {0, 0.115f, 0}, {1.1f, 0.07f, 0.07f}, 0.02f, lit);
            break;
        }
        case 3: {
            for (float z : {-0.4f, 0.4f}) block(b, {0, 0.03f, z}, {0.2f, 0.06f, 0.06f}, 0, frame);
            // Along the roof, read from the pavements.
            lit.glow = 0.7f;
            lit.uv = [](Vec3 v) { return Vec2{(v.z + 0.55f) / 1.1f, 1 - (v.y - 0.06f) / 0.38f}; };
            block(b, {0, 0.25f, 0}, {0.09f, 0.38f, 1.1f}, 0.015f, lit);
            block(b, {0, 0.25f, 0}, {0.1f, 0.42f, 1.04f}, 0.0f, frame);
            break;
        }
    }
    return mesh;
}

}  // namespace

const VehicleModel::Shape& VehicleModel::taxi(int index) {
    const int n = static_cast<int>(std::size(kTaxis));
    // Adding n before the second remainder brings negative indices into range too: with four
    // taxis, -1 gives 3 and 4 gives 0. What comes back is the table's own row, which the mesh
    // caches need as their key.
    return kTaxis[((index % n) + n) % n];
}

int VehicleModel::traffic_types() {
    return static_cast<int>(std::size(kTraffic));
}

const VehicleModel::Shape& VehicleModel::traffic(int index) {
    const int n = traffic_types();
    return kTraffic[((index % n) + n) % n];
}

const VehicleModel::Shape& VehicleModel::bus() {
    return kBus;
}

namespace {

// A shape's meshes, each made on first use; a scene file names them "Cab/body" and so on.
struct ShapeMeshes {
    const char* part;
    MeshPtr (*make)(const Shape&);
    std::map<const Shape*, MeshPtr> cache;
};
// The table lives inside the function so that it is ready at the first call, whatever order the
// globals are set up in. body, detail, whole and brake use the places 0 to 3 directly, so the
// order is fixed, and kShapeParts must match the number of rows.
ShapeMeshes& shape_meshes(int i) {
    static ShapeMeshes all[] = {{"body", make_body, {}},
                                {"detail", make_detail, {}},
                                {"whole", make_whole, {}},
                                {"brake", make_brake, {}}};
    return all[i];
}
constexpr int kShapeParts = 4;

// The first match wins, taxis before traffic before the bus, so a name used twice would hide the
// later shape.
const Shape* shape_named(std::string_view name) {
    for (const Shape& s : kTaxis)
        if (name == s.name) return &s;
    for (const Shape& s : kTraffic)
        if (name == s.name) return &s;
    return name == kBus.name ? &kBus : nullptr;
}

const std::string kTyre = "tyre", kRim = "rim", kBoard = "roof_board";

// Filled by roof_board and only looked into by mesh_name; an empty slot is a sign that hasn't been
// made yet.
std::array<MeshPtr, VehicleModel::kRoofBoards>& board_slots() {
    static std::array<MeshPtr, VehicleModel::kRoofBoards> boards{};
    return boards;
}

}  // namespace

MeshPtr VehicleModel::body(const Shape& s) {
    return cached(shape_meshes(0).cache, s, make_body);
}

MeshPtr VehicleModel::detail(const Shape& s) {
    return cached(shape_meshes(1).cache, s, make_detail);
}

MeshPtr VehicleModel::whole(const Shape& s) {
    return cached(shape_meshes(2).cache, s, make_whole);
}

MeshPtr VehicleModel::brake(const Shape& s) {
    return cached(shape_meshes(3).cache, s, make_brake);
}

namespace {
// The one reading of a mesh's name, for both making the mesh and only telling it is one.
std::function<MeshPtr()> mesh_maker(std::string_view name) {
    // Returns a function that would make the mesh instead of the mesh itself, so names_mesh can
    // answer without building anything. An empty function means the name isn't a mesh's.
    if (name == kTyre) return [] { return VehicleModel::tyre(); };
    if (name == kRim) return [] { return VehicleModel::rim(); };
    if (name.size() == kBoard.size() + 1 && name.starts_with(kBoard)) {
        // One character after the prefix is read, so this form can name ten signs at most. A
        // character that isn't a digit falls outside the range and is turned down.
        const int i = name.back() - '0';
        if (i < 0 || i >= VehicleModel::kRoofBoards) return nullptr;
        return [i] { return VehicleModel::roof_board(i); };
    }
    const auto slash = name.find('/');
    if (slash == std::string_view::npos) return nullptr;
    const Shape* s = shape_named(name.substr(0, slash));
    if (!s) return nullptr;
    for (int i = 0; i < kShapeParts; ++i) {
        // The returned function outlives this call. It can hold `m` by reference and `s` as a
        // pointer because both belong to static tables.
        ShapeMeshes& m = shape_meshes(i);
        if (name.substr(slash + 1) == m.part)
            return [&m, s] { return cached(m.cache, *s, m.make); };
    }
    return nullptr;
}
}  // namespace

MeshPtr VehicleModel::named_mesh(std::string_view name) {
    const auto make = mesh_maker(name);
    return make ? make() : nullptr;
}

bool VehicleModel::names_mesh(std::string_view name) {
    return static_cast<bool>(mesh_maker(name));
}

std::string VehicleModel::mesh_name(const Mesh& mesh) {
    // Looks through the meshes made so far and compares addresses, so it builds none of the
    // shapes. The far versions are in no cache and get an empty name, as does a mesh from
    // elsewhere.
    for (int i = 0; i < kShapeParts; ++i)
        for (const auto& [s, m] : shape_meshes(i).cache)
            if (m.get() == &mesh) return std::string(s->name) + "/" + shape_meshes(i).part;
    if (&mesh == tyre().get()) return kTyre;
    if (&mesh == rim().get()) return kRim;
    for (int i = 0; i < kRoofBoards; ++i)
        if (&mesh == board_slots()[static_cast<std::size_t>(i)].get())
            return kBoard + std::to_string(i);
    return {};
}

MaterialPtr VehicleModel::named_material(std::string_view name) {
    if (name == "detail") return detail_material();
    if (name == "tyre") return tyre_material();
    return nullptr;
}

// Compares addresses, not contents: a material set up the same way but made separately has no name
// here.
std::string VehicleModel::material_name(const Material& m) {
    if (&m == detail_material().get()) return "detail";
    if (&m == tyre_material().get()) return "tyre";
    return {};
}

namespace {

MeshPtr make_tyre(bool coarse) {
    auto m = custom(coarse ? "far_tyre" : "tyre");
    // Modelled one unit wide and one across, for dress to scale: the Cab's 0.22 and 0.68 turn it
    // into a tyre of radius 0.34. One mesh thus serves wheels of different sizes.
    Builder b{*m, false};
    // Turned about x: sidewall, shoulder, tread, shoulder, sidewall; from afar the shoulders
    // go square.
    const std::vector<Vec2> profile =
        coarse ? std::vector<Vec2>{{-0.5f, 0.3f}, {-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.3f}}
               : std::vector<Vec2>{{-0.5f, 0.3f}, {-0.5f, 0.42f}, {-0.43f, 0.5f},
                                   {0.43f, 0.5f}, {0.5f, 0.42f},  {0.5f, 0.3f}};
    const int segments = coarse ? 8 : 14;
    grid(
        b, segments, static_cast<int>(profile.size()), false, true,
        [&](int i, int k) {
            const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
            const Vec2 p = profile[static_cast<std::size_t>(k)];
            return Vec3{p.x, p.y * std::cos(a), p.y * std::sin(a)};
        },
        Look{});
    return m;
}

MeshPtr make_rim(bool coarse) {
    auto m = custom(coarse ? "far_rim" : "rim");
    Builder b{*m, false};
    const int segments = coarse ? 8 : 14;
    // A little more than the tyre's inner radius of 0.3, so no gap shows between them. At x 0.46
    // to 0.48 the discs lie just inside the tyre's sidewalls at 0.5, one on either side, so the
    // wheel can be seen from both.
    const float r = 0.32f;
    for (float side : {-1.0f, 1.0f}) {
        Look face;
        // The rim textures draw the rim inside 0.78 of their radius.
        face.uv = [r](Vec3 v) { return Vec2{0.5f + v.z / r * 0.39f, 0.5f + v.y / r * 0.39f}; };
        std::vector<Vec3> loop;
        for (int i = 0; i < segments; ++i) {
            const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
            loop.push_back({side * 0.46f, r * std::sin(a), r * std::cos(a)});
        }
        fan(b, loop, {side * 0.48f, 0, 0}, {side, 0, 0}, face);
    }
    return m;
}

// Hangs the coarse version on a shared mesh the first time a far-seen car wears it.
void give_far(const MeshPtr& near, const std::function<MeshPtr()>& make) {
    // The mesh is shared, so the far version is made once and then serves the other cars wearing
    // that mesh, including ones dressed without far versions.
    if (near->far) return;
    near->far = make();
    near->far_distance = VehicleModel::kFarDistance;
}

}  // namespace

MeshPtr VehicleModel::tyre() {
    static const MeshPtr mesh = make_tyre(false);
    return mesh;
}

MeshPtr VehicleModel::rim() {
    static const MeshPtr mesh = make_rim(false);
    return mesh;
}

MeshPtr VehicleModel::roof_board(int index) {
    // Clamped where taxi() wraps: -1 gives the first sign, not the last.
    const int i = std::clamp(index, 0, kRoofBoards - 1);
    auto& slot = board_slots()[static_cast<std::size_t>(i)];
    if (!slot) slot = make_board(i);
    return slot;
}

Vec3 VehicleModel::roof_mount(const Shape& s) {
    const float z = (s.roof_front + s.roof_rear) * 0.5f;
    // The 0.015 of the width is the roof's crown, as in Profile::crown, and the 0.01 sinks the
    // sign a little so that no gap shows. The Cab gives 1.45 + 0.027 - 0.01 = 1.467 at z -0.525.
    // This is in the shape's own coordinates, without the ground height that dress adds.
    return {0, s.roof + 0.015f * s.width - 0.01f, z};
}

VehicleModel::Door VehicleModel::rear_door(const Shape& s) {
    const Profile p{s};
    // From the rear arch forwards, at least a door's width, however far back the pillar is.
    const float back = s.rear_axle + p.arch_radius() + 0.08f;
    // A shape with pillars aims for the middle of the cabin, one without for just behind the
    // windscreen; the clamp then holds the door between 0.75 and 1.1 long. On the Cab `back` is
    // -0.81 and the middle -0.45, so the clamp moves the front edge to -0.06.
    const float pillar = s.pillars > 0 ? (s.deck_z + s.cowl_z) * 0.5f : s.cowl_z - 0.15f;
    const float front = std::clamp(pillar, back + 0.75f, back + 1.1f);
    const float lo = s.sill + 0.08f, hi = p.belt(front) - 0.05f;
    Door d;
    // The hinge is at the door's front edge and half its height, and `behind` is the distance from
    // there back to the door's centre, 0.375 on the Cab.
    d.hinge = {s.width * 0.5f + 0.02f, (lo + hi) * 0.5f, front};
    d.size = {0.03f, hi - lo, front - back};
    d.behind = (front - back) * 0.5f;
    return d;
}

std::array<Vec3, 4> VehicleModel::indicators(const Shape& s) {
    const Lamps l = lamps_of(s);
    const float x = s.width * 0.5f - 0.075f;
    // The order is front left, front right, rear left, rear right. The rear pair uses the tail
    // lamps' places, as the rear has no amber lamps of its own.
    return {{{-x, l.head_y, s.front},
             {x, l.head_y, s.front},
             {-l.tail_x, l.tail_y, s.rear},
             {l.tail_x, l.tail_y, s.rear}}};
}

MaterialPtr VehicleModel::detail_material() {
    // One material for all cars, which works because the detail meshes carry their own colours.
    // material_name recognises it by its address.
    static const MaterialPtr m = make_material("vehicle_detail");
    return m;
}

MaterialPtr VehicleModel::tyre_material() {
    static const MaterialPtr m = make_material("tyre", Color::rgb(26, 26, 28));
    return m;
}

VehicleModel::Parts VehicleModel::dress(Runtime& rt, GameObject* car, const Shape& s, float ground,
                                        MaterialPtr paint, MaterialPtr rims, Options options) {
    // Positions are relative to the parent: `ground` is where the tyres touch, and the body, trim
    // and brake lamps are all lifted by it.
    auto part = [&](GameObject* parent, const char* name, MeshPtr mesh, MaterialPtr mat, Vec3 at,
                    bool shadow) {
        GameObject* o = rt.create(name, parent);
        o->local_position = at;
        auto* r = o->add<MeshRenderer>(std::move(mesh), std::move(mat));
        r->cast_shadows = shadow;
        return o;
    };
    Parts parts;
    // One branch runs, so the paint is moved once. With a single mesh there is no separate detail
    // object, and parts.detail stays as Parts created it.
    if (options.one_mesh) {
        parts.body = part(car, "Body", whole(s), std::move(paint), {0, ground, 0}, true);
    } else {
        parts.body = part(car, "Body", body(s), std::move(paint), {0, ground, 0}, true);
        // The body's shadow covers what the trim would add to it.
        parts.detail = part(car, "Detail", detail(s), detail_material(), {0, ground, 0}, false);
    }
    int w = 0;
    // The wheels are stored front left, front right, rear left, rear right.
    for (float z : {s.front_axle, s.rear_axle})
        for (float x : {-s.track, s.track}) {
            // Under the body the tyres' own shadows would hardly show.
            GameObject* wheel =
                part(car, "Wheel", tyre(), tyre_material(), {x, ground + s.wheel_radius, z}, false);
            wheel->local_scale = {s.wheel_width, 2 * s.wheel_radius, 2 * s.wheel_radius};
            // A child of the wheel, so it takes on the wheel's scale and turns with it, and needs
            // no offset of its own. `rims` is copied, not moved, because four wheels use it.
            part(wheel, "Rim", rim(), rims, {}, false);
            parts.wheels[static_cast<std::size_t>(w++)] = wheel;
        }
    // Works on the meshes the getters share, not on this car's objects, so it must pick the same
    // ones that were put on above.
    if (options.far_versions) {
        if (options.one_mesh) {
            give_far(whole(s), [&] { return make_whole(s, true); });
        } else {
            give_far(body(s), [&] { return make_body(s, true); });
            give_far(detail(s), [&] { return make_detail(s, true); });
        }
        give_far(tyre(), [] { return make_tyre(true); });
        give_far(rim(), [] { return make_rim(true); });
    }
    if (options.brake_lamps) {
        parts.brake = part(car, "BrakeLights", brake(s), detail_material(), {0, ground, 0}, false);
        // Starts dark; the lamps are lit by switching this object on.
        parts.brake->set_active(false);
    }
    return parts;
}

}  // namespace fl
