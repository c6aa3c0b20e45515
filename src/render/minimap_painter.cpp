/*
 * Paints a corner map from flat, untextured quads and rounded rects. Positions go through the view
 * into map coordinates, lines are clipped to a square a little smaller than the panel, and a Frame
 * turns the result into pixels. Nothing is kept between calls. The order of the calls to the
 * batcher is the stacking order: panel, streets, route, target, taxi.
 */
#include "render/minimap_painter.hpp"

#include <algorithm>
#include <cmath>

#include "engine/minimap_view.hpp"

namespace fl::render {

namespace {

UiBatcher::Color col(Color c) {
    return {c.r, c.g, c.b, c.a};
}

// Clips the segment a-b to the square -lim..lim; false when nothing of it is inside.
bool clip(Vec2& a, Vec2& b, float lim) {
    // Each side of the square narrows the stretch t0..t1 of the segment that lies within it. From
    // (-2, 0) to (2, 0) with lim 1, the left side gives t0 = 0.25 and the right one t1 = 0.75, so
    // the ends become (-1, 0) and (1, 0).
    float t0 = 0, t1 = 1;
    const Vec2 d = b - a;
    const float p[4] = {-d.x, d.x, -d.y, d.y};
    const float q[4] = {a.x + lim, lim - a.x, a.y + lim, lim - a.y};
    for (int i = 0; i < 4; ++i) {
        // Parallel to this side, so there is no crossing to divide for: the segment is either
        // wholly out or not limited by this side.
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const float t = q[i] / p[i];
        if (p[i] < 0) {
            t0 = std::max(t0, t);
        } else {
            t1 = std::min(t1, t);
        }
        if (t0 > t1) return false;
    }
    const Vec2 a0 = a;
    a = a0 + d * t0;
    b = a0 + d * t1;
    return true;
}

// Map coordinates run from -1 to 1 across the panel's shorter side with y up; pixels grow
// downward, hence the minus.
struct Frame {
    float cx, cy, half;
    UiBatcher::Point at(Vec2 m) const { return {cx + m.x * half, cy - m.y * half}; }
};

void line(UiBatcher& batcher, const Frame& f, Vec2 a, Vec2 b, float width_px, UiBatcher::Color c,
          float lim) {
    if (!clip(a, b, lim)) return;
    const UiBatcher::Point pa = f.at(a), pb = f.at(b);
    float dx = pb.x - pa.x, dy = pb.y - pa.y;
    const float len = std::sqrt(dx * dx + dy * dy);
    // Keeps the divisions by len away from zero, as when clipping leaves only a point on the edge.
    if (len < 0.01f) return;
    // Lengthened by half the width at both ends so joints close without gaps.
    const float hw = width_px * 0.5f;
    dx /= len;
    dy /= len;
    const float nx = -dy * hw, ny = dx * hw;
    const float ex = dx * hw, ey = dy * hw;
    const UiBatcher::Point corners[4] = {{pa.x - ex + nx, pa.y - ey + ny},
                                         {pb.x + ex + nx, pb.y + ey + ny},
                                         {pb.x + ex - nx, pb.y + ey - ny},
                                         {pa.x - ex - nx, pa.y - ey - ny}};
    const UiBatcher::Point uvs[4] = {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}};
    batcher.quad(corners, uvs, nullptr, false, c);
}

}  // namespace

void MinimapPainter::draw(UiBatcher& batcher, const MinimapView& view, float x, float y, float w,
                          float h, float scale) {
    if (w <= 0 || h <= 0) return;
    batcher.rounded_rect(x, y, w, h, view.corner_radius * scale, col(view.background));
    // With half = 100 and a scaled corner radius of 20, lim below is 1 - 7 / 100 = 0.93. However
    // large the radius, it stays at 0.7 or more.
    const Frame f{x + w * 0.5f, y + h * 0.5f, std::min(w, h) * 0.5f};
    // Kept inside the rounded corners' reach.
    const float lim = 1.0f - std::min(0.3f, view.corner_radius * scale * 0.35f / f.half);
    const float px_per_m = view.radius > 0 ? f.half / view.radius : 0.0f;
    const UiBatcher::Color street = col(view.street_color);
    for (const MinimapView::Street& s : view.streets) {
        const float wpx = std::max(2.0f * scale, s.width * px_per_m);
        for (std::size_t i = 1; i < s.points.size(); ++i) {
            const Vec2 a = s.points[i - 1], b = s.points[i];
            // Streets wholly beyond the corners are skipped before any turning.
            const Vec2 mid = (a + b) * 0.5f - view.centre;
            // Half the length taken off the midpoint's distance is the least distance the piece
            // can have. A square's corners lie at 1.41 radii, just within the 1.5. With radius
            // 100, a 200 m piece centred 260 m away still has 160 left and is skipped.
            if (mid.length() - (b - a).length() * 0.5f > view.radius * 1.5f) continue;
            line(batcher, f, view.to_map(a), view.to_map(b), wpx, street, lim);
        }
    }
    const UiBatcher::Color route = col(view.route_color);
    const float route_px = std::max(4.0f * scale, 3.5f * px_per_m);
    for (std::size_t i = 1; i < view.route.size(); ++i)
        line(batcher, f, view.to_map(view.route[i - 1]), view.to_map(view.route[i]), route_px,
             route, lim);
    if (view.has_target) {
        Vec2 m = view.to_map(view.target);
        // The larger coordinate tells how far out a point is on a square. Scaling both by lim /
        // edge keeps the direction: (2, 1) with lim 0.9 becomes (0.9, 0.45).
        const float edge = std::max(std::fabs(m.x), std::fabs(m.y));
        // Beyond the map: pinned to its edge in the target's direction.
        if (edge > lim) m = m * (lim / edge);
        const UiBatcher::Point c = f.at(m);
        const float r = 9.0f * scale;
        batcher.rounded_rect(c.x - r - 2 * scale, c.y - r - 2 * scale, 2 * r + 4 * scale,
                             2 * r + 4 * scale, r + 2 * scale, {0.1f, 0.1f, 0.1f, 0.9f});
        batcher.rounded_rect(c.x - r, c.y - r, 2 * r, 2 * r, r, col(view.target_color));
    }
    // The taxi: an arrowhead in the middle, always pointing up.
    const float a = 13.0f * scale;
    const UiBatcher::Point tip{f.cx, f.cy - a}, right{f.cx + a * 0.75f, f.cy + a * 0.8f},
        notch{f.cx, f.cy + a * 0.35f}, left{f.cx - a * 0.75f, f.cy + a * 0.8f};
    // The notch makes this shape concave. Starting at the tip keeps the diagonal from first to
    // third corner inside it.
    const UiBatcher::Point body[4] = {tip, right, notch, left};
    const UiBatcher::Point outline[4] = {{tip.x, tip.y - 3 * scale},
                                         {right.x + 3 * scale, right.y + 2 * scale},
                                         {notch.x, notch.y + 2 * scale},
                                         {left.x - 3 * scale, left.y + 2 * scale}};
    const UiBatcher::Point uvs[4] = {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}};
    batcher.quad(outline, uvs, nullptr, false, {0.05f, 0.05f, 0.05f, 0.9f});
    batcher.quad(body, uvs, nullptr, false, col(view.taxi_color));
}

}  // namespace fl::render
