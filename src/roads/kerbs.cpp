#include "roads/kerbs.hpp"

#include <algorithm>
#include <cmath>

#include "roads/road_network.hpp"

namespace fl {

namespace {

// The kerb drops this far beyond a junction's square: the crossings meet the pavement
// there, and a car that swings wide out of a turn rolls over the corner, not into a step.
constexpr float kDropped = 3.5f;

btVector3 flat(btVector3 v) {
    v.setY(0);
    return v;
}

Kerbs::Piece piece(const btVector3& centre, float length, const btVector3& along) {
    Kerbs::Piece p;
    p.centre = flat(centre) + btVector3(0, Kerbs::kHeight * 0.5f, 0);
    p.size = {Kerbs::kWidth, Kerbs::kHeight, length};
    p.yaw = std::atan2(along.x(), along.z());
    return p;
}

// Whether a road's paved width crosses the side of junction j's square facing n (h from
// its centre): a slanted road may cross two.
bool road_through(const RoadNetwork& roads, int j, const btVector3& n, float h) {
    const btVector3 t(-n.z(), 0, n.x());
    for (int ri : roads.junctions()[std::size_t(j)].roads) {
        const auto& r = roads.roads()[std::size_t(ri)];
        const auto& pts = r.centre.points();
        if (pts.size() < 2) continue;
        btVector3 d = flat(r.from == j ? pts[1] - pts[0] : pts[pts.size() - 2] - pts.back());
        if (d.length() < 1e-3f) continue;
        d.normalize();
        const float dn = d.dot(n);
        if (dn < 0.05f) continue;
        const float c = h * d.dot(t) / dn, half = r.half_width() / dn;
        if (c - half < h && c + half > -h) return true;
    }
    return false;
}

}  // namespace

float Kerbs::square_half(const RoadNetwork& roads, int junction) {
    const auto& j = roads.junctions()[std::size_t(junction)];
    float widest = 0;
    for (int r : j.roads) widest = std::max(widest, roads.roads()[std::size_t(r)].half_width());
    return std::max(j.radius, widest) + 0.25f;
}

std::vector<Kerbs::Piece> Kerbs::lay(const RoadNetwork& roads) {
    std::vector<Piece> out;
    // Along both edges of the roads; a bend point gets a join of its own.
    for (const auto& r : roads.roads()) {
        const auto& pts = r.centre.points();
        const float w = r.half_width() + kWidth * 0.5f;
        for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
            const btVector3 a = flat(pts[i]), b = flat(pts[i + 1]);
            const float len = (b - a).length();
            if (len < 0.1f) continue;
            const btVector3 dir = (b - a) / len;
            // At a bend both sides stop where the inner ones meet, off the other leg's lane.
            auto bend = [&](std::size_t k0, std::size_t k1) {
                const btVector3 d = flat(pts[k1] - pts[k0]);
                if (d.length() < 0.1f) return 0.0f;
                const float turn = std::acos(std::clamp(d.normalized().dot(dir), -1.0f, 1.0f));
                return (w + kWidth) * std::tan(std::min(turn, 2.8f) * 0.5f);
            };
            const float ta = i == 0 ? square_half(roads, r.from) + kDropped : bend(i - 1, i);
            const float tb =
                i + 2 == pts.size() ? square_half(roads, r.to) + kDropped : bend(i + 1, i + 2);
            const float l = len - ta - tb;
            if (l < 0.05f) continue;
            const btVector3 mid = a + dir * (ta + l * 0.5f);
            const btVector3 right(dir.z(), 0, -dir.x());
            out.push_back(piece(mid + right * w, l, dir));
            out.push_back(piece(mid - right * w, l, dir));
        }
    }
    // A side of a junction's square that no road leaves through (the far side of a T, the
    // outside of a corner) is kerbed from corner to corner. A dead end stays open: the
    // lanes turn back in it.
    const btVector3 normals[4] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
    for (std::size_t j = 0; j < roads.junctions().size(); ++j) {
        if (roads.junctions()[j].roads.size() < 2) continue;
        const float h = square_half(roads, int(j));
        for (const btVector3& n : normals) {
            if (road_through(roads, int(j), n, h)) continue;
            const btVector3 t(-n.z(), 0, n.x());
            // The z sides reach over the corners so two closed sides meet.
            const float end = h + (n.z() != 0 ? kWidth : 0);
            out.push_back(
                piece(roads.junctions()[j].position + n * (h + kWidth * 0.5f), 2 * end, t));
        }
    }
    return out;
}

}  // namespace fl
