/*
 * Builds the scenery around the city: ground and hills, a bay with its quay wall, a line of trees
 * and outer blocks of buildings. build() first derives a Plan of distances from the streets'
 * rectangle; terrain() and the placing loops then ask that Plan where a point lies and add
 * triangles to one mesh per texture name. Random choices come from unit(), a hash of grid indices
 * or positions and a seed, so the same input gives the same outskirts. In the Plan's Vec2 values,
 * y holds world z.
 */
#include "render/outskirts_builder.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

#include "engine/outskirts.hpp"

namespace fl::render {

namespace {

// Metres per repeat of the textures the layers use (as the texture library paints them).
constexpr float kFacadeTile = 6, kGroundTile = 4, kWaterTile = 8;
// Street pitch of the outer blocks and where the lots sit in each, like the city's own.
constexpr float kPitch = 130;
// Even about the middle of a 130 m block and 37.7 m apart. Buildings are at most 33 m wide, so
// neighbours keep a gap of at least 4.7 m.
constexpr float kLots[] = {27.3f, 65.0f, 102.7f};
constexpr float kCell = 80;           // terrain grid: the far ground needs no finer
constexpr float kReach = 1400;        // ground beyond the cameras' far plane
constexpr float kWaterLevel = 0.08f;  // just over the city's ground, which it covers
const char* kFacades[] = {"building", "facade_glass", "facade_flats", "facade_brick",
                          "facade_stone"};

// A hash input from a coordinate that may be negative: through a signed whole number, since a
// negative float has no unsigned value.
std::uint32_t cell(float v) {
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(v));
}

// Hashes two indices and a seed to 0..1, both ends included. The unsigned products are meant to
// wrap. Callers pass a different seed offset or second index for each choice, so that the choices
// do not follow one another.
float unit(std::uint32_t a, std::uint32_t b, std::uint32_t seed) {
    std::uint32_t h = a * 374761393u + b * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xFFFFu) / 65535.0f;
}

float smooth(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Smooth value noise on a grid of `cell` metres.
float noise(float x, float z, float cell, std::uint32_t seed) {
    float gx = x / cell, gz = z / cell;
    float fx = std::floor(gx), fz = std::floor(gz);
    // The shift keeps grid indices positive west and north of the origin, down to 100000 cells
    // out. Here `cell` is the grid size and hides the function of that name.
    auto at = [&](float i, float j) {
        return unit(static_cast<std::uint32_t>(static_cast<std::int32_t>(i) + 100000),
                    static_cast<std::uint32_t>(static_cast<std::int32_t>(j) + 100000), seed);
    };
    float tx = gx - fx, tz = gz - fz;
    // Eased weights have no slope at the grid points, so the surface passes from one noise cell to
    // the next without a crease.
    tx = tx * tx * (3 - 2 * tx);
    tz = tz * tz * (3 - 2 * tz);
    float a = at(fx, fz) + (at(fx + 1, fz) - at(fx, fz)) * tx;
    float b = at(fx, fz + 1) + (at(fx + 1, fz + 1) - at(fx, fz + 1)) * tx;
    return a + (b - a) * tz;
}

// The distances that decide what stands where. lo and hi bound the streets, ground_lo and
// ground_hi the city's own ground; hills is a radius from the centre, quay a world z with the bay
// below it. height() needs centre, hills, quay and seed filled in first.
struct Plan {
    Vec2 lo, hi, ground_lo, ground_hi, centre;
    float band = 100, hills = 0, quay = 0;
    std::uint32_t seed = 1;

    // How far outside the streets' rectangle a point lies (negative inside).
    float outside(float x, float z) const {
        // The larger of the distances along x and z, not the diagonal: 30 m out in x and 40 m out
        // in z counts as 40. The open band is therefore a rectangle with square corners.
        return std::max(std::max(lo.x - x, x - hi.x), std::max(lo.y - z, z - hi.y));
    }
    float radius(float x, float z) const { return Vec2{x - centre.x, z - centre.y}.length(); }
    bool in_bay(float z) const { return z < quay; }
    bool in_ground(float x, float z) const {
        return x > ground_lo.x && x < ground_hi.x && z > ground_lo.y && z < ground_hi.y;
    }
    float height(float x, float z) const {
        // Exactly 0 up to the hills radius, then easing over 280 m to between 30 and 115 m. In the
        // bay the ground starts at -8, so it breaks the surface only where the hills have risen a
        // little over 8 m.
        const float r = radius(x, z);
        const float rise = smooth(hills, hills + 280, r);
        const float h = rise * (30 + 70 * noise(x, z, 220, seed) + 15 * noise(x, z, 70, seed + 1));
        // The bay's floor lies under the water until the far shore's hills come up.
        return in_bay(z) ? h - 8 : h;
    }
};

// Colours the vertices from index `from` to the end, so callers note the vertex count before
// adding a shape. Alpha stays as it was, since it carries the glow and trim coding.
void set_colour(MeshData& m, std::size_t from, float r, float g, float b) {
    for (std::size_t i = from; i < m.vertices.size(); ++i) {
        m.vertices[i].r = r;
        m.vertices[i].g = g;
        m.vertices[i].b = b;
    }
}

// Corners must run counter-clockwise seen from the side n points to. Each quad gets its own four
// vertices, which keeps edges between faces sharp.
void quad(MeshData& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n, Vec2 ua, Vec2 ub, Vec2 uc, Vec2 ud) {
    const auto base = static_cast<std::uint32_t>(m.vertices.size());
    m.add_vertex(a, n, ua.x, ua.y);
    m.add_vertex(b, n, ub.x, ub.y);
    m.add_vertex(c, n, uc.x, uc.y);
    m.add_vertex(d, n, ud.x, ud.y);
    m.add_triangle(base, base + 1, base + 2);
    m.add_triangle(base, base + 2, base + 3);
}

// Four walls with facade coordinates from the ground up (whole storeys at the street) and a
// roof on top.
void building(MeshData& walls, MeshData& roof, Vec3 c, Vec3 s, Vec3 tone) {
    // The walls start at y = 0 whatever c.y is, and there is no face underneath. v runs negative
    // going up: with 6 m per repeat, a 12 m wall ends at v = -2, and any cut in the pattern falls
    // at the roof instead of the street.
    const float x0 = c.x - s.x / 2, x1 = c.x + s.x / 2, z0 = c.z - s.z / 2, z1 = c.z + s.z / 2;
    const float h = s.y, t = kFacadeTile;
    const std::size_t first = walls.vertices.size();
    auto wall = [&](Vec3 a, Vec3 b, Vec3 n, float len) {
        quad(walls, a, b, b + Vec3{0, h, 0}, a + Vec3{0, h, 0}, n, {0, 0}, {len / t, 0},
             {len / t, -h / t}, {0, -h / t});
    };
    wall({x0, 0, z1}, {x1, 0, z1}, {0, 0, 1}, s.x);
    wall({x1, 0, z0}, {x0, 0, z0}, {0, 0, -1}, s.x);
    wall({x1, 0, z1}, {x1, 0, z0}, {1, 0, 0}, s.z);
    wall({x0, 0, z0}, {x0, 0, z1}, {-1, 0, 0}, s.z);
    set_colour(walls, first, tone.x, tone.y, tone.z);
    const float g = kGroundTile;
    quad(roof, {x0, h, z1}, {x1, h, z1}, {x1, h, z0}, {x0, h, z0}, {0, 1, 0}, {x0 / g, z1 / g},
         {x1 / g, z1 / g}, {x1 / g, z0 / g}, {x0 / g, z0 / g});
}

// A plain box of vertex colour.
void block(MeshData& m, Vec3 c, Vec3 s, Vec3 colour) {
    MeshData b = MeshData::box();
    const std::size_t first = m.vertices.size();
    for (auto& v : b.vertices) {
        v.px = c.x + v.px * s.x;
        v.py = c.y + v.py * s.y;
        v.pz = c.z + v.pz * s.z;
    }
    m.append(b);
    set_colour(m, first, colour.x, colour.y, colour.z);
}

void tree(MeshData& m, Vec3 at, float size) {
    // At size 1 the trunk reaches from 0 to 2.8 m and the crown from 2.5 to 6.7 m, so the two
    // overlap and no gap shows between them.
    block(m, at + Vec3{0, 1.4f * size, 0}, {0.45f * size, 2.8f * size, 0.45f * size},
          {0.43f, 0.31f, 0.2f});
    MeshData crown = MeshData::sphere(6, 3);
    const std::size_t first = m.vertices.size();
    for (auto& v : crown.vertices) {
        v.px = at.x + v.px * 4.5f * size;
        v.py = at.y + 4.6f * size + v.py * 4.2f * size;
        v.pz = at.z + v.pz * 4.5f * size;
    }
    m.append(crown);
    // The shade varies by 15 percent either way and hangs on the position alone, not on the Plan's
    // seed.
    const float k = 0.85f + 0.3f * unit(cell(at.x * 7), cell(at.z * 7), 5);
    set_colour(m, first, 0.27f * k, 0.55f * k, 0.24f * k);
}

void terrain(const Plan& p, MeshData& grass, MeshData& urban) {
    // Cells that fit the city's ground exactly, so the two meet with no gap or overlap.
    auto fit = [](float span) { return span / std::max(1.0f, std::round(span / kCell)); };
    // A ground 900 m wide takes 11 cells of 81.8 m instead of 11.25 of 80.
    const float sx = fit(p.ground_hi.x - p.ground_lo.x), sz = fit(p.ground_hi.y - p.ground_lo.y);
    const float step = std::max(sx, sz);
    // Counts whole cells outward from the ground's low corner, so the grid's lines fall on the
    // ground's edges. With centre 0, a low edge at -480 and 80 m cells, nx is 12 + 1 = 13, the
    // grid starts at -1520, and 38 columns take it to 1520.
    const int nx = static_cast<int>(std::ceil((kReach + p.ground_lo.x - p.centre.x) / sx)) + 1;
    const int nz = static_cast<int>(std::ceil((kReach + p.ground_lo.y - p.centre.y) / sz)) + 1;
    const float ox = p.ground_lo.x - static_cast<float>(nx) * sx;
    const float oz = p.ground_lo.y - static_cast<float>(nz) * sz;
    const int cols = static_cast<int>(std::ceil((p.centre.x + kReach - ox) / sx)) + 1;
    const int rows = static_cast<int>(std::ceil((p.centre.y + kReach - oz) / sz)) + 1;
    auto normal_at = [&](float x, float z) {
        // The slope is taken from height() itself and not from the triangles. Neighbouring cells,
        // which have their own vertices, thus get equal normals at shared corners and shade as one
        // surface.
        const float e = step * 0.5f;
        Vec3 nrm{p.height(x - e, z) - p.height(x + e, z), 2 * e,
                 p.height(x, z - e) - p.height(x, z + e)};
        return nrm.normalized();
    };
    const float g = kGroundTile;
    for (int i = 0; i < cols; ++i) {
        for (int j = 0; j < rows; ++j) {
            const float x0 = ox + static_cast<float>(i) * sx;
            const float z0 = oz + static_cast<float>(j) * sz;
            const float x1 = x0 + sx, z1 = z0 + sz;
            const float cx = (x0 + x1) / 2, cz = (z0 + z1) / 2;
            if (p.radius(cx, cz) > kReach + 2 * step) continue;
            // Paved cells are laid flat at 0, so they must end before the ground rises. A corner
            // lies at most 0.71 steps from its cell's centre; staying a full step short of the
            // hills keeps every corner where height() is still 0 on land.
            const bool inside = p.in_ground(cx, cz);
            // Streets between the outer blocks: paved ground out to where the hills begin.
            const bool paved = p.outside(cx, cz) > p.band + 20 &&
                               p.radius(cx, cz) < p.hills - step && !p.in_bay(cz);
            if (inside && !paved) continue;  // the city's own ground
            MeshData& m = paved ? urban : grass;
            // Paving over the city's own ground is raised 3 cm so the two do not flicker through
            // each other. That is still below kWaterLevel, so a cell reaching past the quay stays
            // under the water.
            const float lift = inside ? 0.03f : 0.0f;
            auto corner = [&](float x, float z) {
                return Vec3{x, (paved ? 0.0f : p.height(x, z)) + lift, z};
            };
            const std::size_t first = m.vertices.size();
            const auto base = static_cast<std::uint32_t>(first);
            for (Vec3 c : {corner(x0, z1), corner(x1, z1), corner(x1, z0), corner(x0, z0)})
                m.add_vertex(c, paved ? Vec3{0, 1, 0} : normal_at(c.x, c.z), c.x / g, c.z / g);
            m.add_triangle(base, base + 1, base + 2);
            m.add_triangle(base, base + 2, base + 3);
            if (!paved) {
                // Higher ground turns drier and darker.
                for (std::size_t k = first; k < m.vertices.size(); ++k) {
                    // Full effect from 90 m up. At 45 m, h is 0.5 and the tint is 0.975, 0.875,
                    // 0.95: green fades most.
                    const float h = std::clamp(m.vertices[k].py / 90.0f, 0.0f, 1.0f);
                    m.vertices[k].r = 1 - 0.05f * h;
                    m.vertices[k].g = 1 - 0.25f * h;
                    m.vertices[k].b = 1 - 0.1f * h;
                }
            }
        }
    }
}

}  // namespace

std::vector<OutskirtsBuilder::Layer> OutskirtsBuilder::build(const Outskirts& o) {
    Plan p;
    p.lo = o.streets_min;
    p.hi = o.streets_max;
    p.ground_lo = o.ground_min;
    p.ground_hi = o.ground_max;
    p.centre = (p.lo + p.hi) * 0.5f;
    p.band = o.open_band;
    p.seed = o.seed;
    const float half = std::max(p.hi.x - p.lo.x, p.hi.y - p.lo.y) * 0.5f;
    // For streets 780 by 650 m with a band of 100, half is 390 and the hills begin 720 m from the
    // centre. The quay lies 5 m beyond the band on the low z side.
    p.hills = half + p.band + 230;
    p.quay = p.lo.y - p.band - 5;

    // A std::map keeps references to its meshes valid while more are added. `plain` below depends
    // on that, as new facades are inserted while it is in use.
    std::map<std::string, MeshData> layers;
    terrain(p, layers["grass"], layers["asphalt"]);

    // The bay, with a quay wall along its city side.
    MeshData& water = layers["water"];
    const float wx0 = p.centre.x - kReach - 300, wx1 = p.centre.x + kReach + 300;
    const float wz1 = p.quay, wz0 = p.centre.y - kReach - 300;
    const float w = kWaterTile;
    quad(water, {wx0, kWaterLevel, wz1}, {wx1, kWaterLevel, wz1}, {wx1, kWaterLevel, wz0},
         {wx0, kWaterLevel, wz0}, {0, 1, 0}, {wx0 / w, wz1 / w}, {wx1 / w, wz1 / w},
         {wx1 / w, wz0 / w}, {wx0 / w, wz0 / w});
    MeshData& plain = layers[""];
    // Reaches from 0.3 m below the ground to 0.6 m above it. Its city side stands exactly at the
    // quay line, where the water starts and the ground drops.
    block(plain, {p.centre.x, 0.15f, p.quay - 0.6f}, {2 * (p.hills + 200), 0.9f, 1.2f},
          {0.62f, 0.6f, 0.56f});

    // A line of trees where the open ground ends, but on the bay's side.
    for (int side = 0; side < 4; ++side) {
        const bool along_x = side < 2;
        const float from = along_x ? p.lo.x - p.band : p.lo.y - p.band;
        const float to = along_x ? p.hi.x + p.band : p.hi.y + p.band;
        for (float t = from; t <= to; t += 13) {
            // The offset per side gives each of the four rows its own hash values, so they do not
            // repeat one another.
            const auto k = cell(t * 3 + 7000) + static_cast<std::uint32_t>(side) * 40000u;
            const float depth = p.band + 6 + 12 * unit(k, 1, p.seed);
            Vec3 at = side == 0   ? Vec3{t, 0, p.hi.y + depth}
                      : side == 1 ? Vec3{t, 0, p.lo.y - depth}
                      : side == 2 ? Vec3{p.lo.x - depth, 0, t}
                                  : Vec3{p.hi.x + depth, 0, t};
            if (p.in_bay(at.z + 6)) continue;
            // The shift is at most 2 m each way. With the 6 m added to the band above, a trunk
            // stays at least 4 m outside it, and the widest crown, 2.9 m in radius, does not hang
            // over it.
            at = at + Vec3{4 * (unit(k, 2, p.seed) - 0.5f), 0, 4 * (unit(k, 3, p.seed) - 0.5f)};
            tree(plain, at, 0.8f + 0.5f * unit(k, 4, p.seed));
        }
    }

    // Outer blocks: three lots a side in every block of streets on the city's own pitch.
    static const Vec3 kTones[] = {{0.92f, 0.88f, 0.8f}, {0.78f, 0.82f, 0.88f}, {0.94f, 0.8f, 0.66f},
                                  {0.85f, 0.74f, 0.7f}, {0.72f, 0.78f, 0.74f}, {1, 0.96f, 0.86f}};
    // Blocks are counted from the streets' low corner, so the outer streets continue the city's
    // grid. The loops run over the city as well; the tests below throw out the lots that fall
    // there. A band of 100 m gives ceil(330 / 130) + 1 = 4 blocks beyond each side.
    const int blocks = static_cast<int>(std::ceil((p.hills - half) / kPitch)) + 1;
    const int across = static_cast<int>(std::ceil((p.hi.x - p.lo.x) / kPitch));
    const int down = static_cast<int>(std::ceil((p.hi.y - p.lo.y) / kPitch));
    for (int bi = -blocks; bi < across + blocks; ++bi) {
        for (int bj = -blocks; bj < down + blocks; ++bj) {
            for (int li = 0; li < 3; ++li) {
                for (int lj = 0; lj < 3; ++lj) {
                    // One number per lot row and column. Adding 50 keeps them positive for up to
                    // 50 blocks on the low sides.
                    const auto a = static_cast<std::uint32_t>((bi + 50) * 3 + li);
                    const auto b = static_cast<std::uint32_t>((bj + 50) * 3 + lj);
                    const float x = p.lo.x + static_cast<float>(bi) * kPitch + kLots[li];
                    const float z = p.lo.y + static_cast<float>(bj) * kPitch + kLots[lj];
                    const float sx = 22 + 11 * unit(a, b, p.seed + 10);
                    const float sz = 22 + 11 * unit(a, b, p.seed + 11);
                    const float reach = std::max(sx, sz) * 0.5f;
                    // Measured from the building's near side. Trees and their crowns end within 23
                    // m of the band, so 30 m keeps walls clear of them.
                    if (p.outside(x, z) - reach < p.band + 30) continue;
                    // reach is half a side, and a corner can stick out up to 7 m further. The 25 m
                    // margin covers that, so buildings, whose walls start at y = 0, stand on level
                    // ground.
                    if (p.radius(x, z) + reach > p.hills - 25) continue;
                    if (p.in_bay(z - sz * 0.5f - 10)) continue;
                    const float tall = unit(a, b, p.seed + 12);
                    // Mostly low, now and then a tower; lower toward the hills.
                    const float edge = smooth(p.hills - 200, p.hills, p.radius(x, z));
                    // Cubing makes tall ones rare: away from the hills, tall = 0.5 gives 16.25 m,
                    // 0.9 about 37 m and 1 gives 46 m. At the hills the part before the + 4 would
                    // shrink by 45 percent.
                    const float height = (8 + 34 * tall * tall * tall) * (1 - 0.45f * edge) + 4;
                    // unit() can return exactly 1, so the factor stays just under 5 to keep the
                    // index at 4 or less. The tones below do the same with 5.999 for six entries.
                    const int style = static_cast<int>(unit(a, b, p.seed + 13) * 4.999f);
                    const std::string facade = kFacades[style];
                    const bool tinted = facade != "facade_glass" && facade != "facade_brick";
                    const Vec3 tone =
                        tinted ? kTones[static_cast<int>(unit(a, b, p.seed + 14) * 5.999f)]
                               : Vec3{1, 1, 1};
                    building(layers[facade], layers["roof"], {x, 0, z}, {sx, height, sz}, tone);
                    // About two roofs in three get a box. Its shift along x leaves at least 2 m to
                    // the roof's edge, and half its height is added so that it stands on the roof.
                    if (unit(a, b, p.seed + 15) > 0.35f)
                        block(plain,
                              {x + (unit(a, b, p.seed + 16) - 0.5f) * (sx - 8), height + 1.3f, z},
                              {4, 2.6f, 3.5f}, {0.58f, 0.57f, 0.55f});
                }
            }
        }
    }

    std::vector<Layer> out;
    // The meshes are moved out, so the references into `layers` must not be used from here on.
    // Layers come out sorted by texture name.
    for (auto& [texture, mesh] : layers) {
        if (mesh.vertices.empty()) continue;
        out.push_back({texture, std::move(mesh)});
    }
    return out;
}

}  // namespace fl::render
