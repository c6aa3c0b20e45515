/*
 * Measures a chain of points by distance travelled along it and answers queries by that distance.
 * Two arrays run in step: the points, and for each the length of the path up to it, which append
 * keeps rising. That order is what lets the lookups use binary search. Points, directions,
 * projections and slices all rest on it.
 */
#include "roads/polyline.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace fl {

Polyline::Polyline(std::vector<btVector3> points) {
    for (const auto& p : points) append(p);
}

// Points (0,0,0), (3,0,0), (3,0,4) store the lengths 0, 3, 7. Both arrays grow together or not at
// all.
void Polyline::append(const btVector3& p) {
    if (!points_.empty()) {
        const float step = (p - points_.back()).length();
        if (step < 1e-4f) return;  // duplicates would give zero-length tangents
        cumulative_.push_back(cumulative_.back() + step);
    } else {
        cumulative_.push_back(0.0f);
    }
    points_.push_back(p);
}

// Needs at least two points, or the size minus 2 wraps round. With lengths 0, 3, 7, s = 3 belongs
// to segment 1, the one ahead, and s = 7 is held back to segment 1 as well.
std::size_t Polyline::segment_at(float s) const {
    // Index i of the segment [i, i+1] holding s.
    auto it = std::upper_bound(cumulative_.begin(), cumulative_.end(), s);
    std::size_t i = it == cumulative_.begin() ? 0 : std::size_t(it - cumulative_.begin()) - 1;
    return std::min(i, points_.size() - 2);
}

btVector3 Polyline::point_at(float s) const {
    if (points_.empty()) return btVector3(0, 0, 0);
    if (points_.size() == 1 || s <= 0.0f) return points_.front();
    if (s >= length()) return points_.back();
    return on_segment(segment_at(s), s);
}

// Gives the same point as the plain lookup but tries the hinted segment and its neighbours before
// searching, which suits a caller moving steadily along. A stale hint costs only the search.
// Answers at or beyond the ends leave the hint alone.
btVector3 Polyline::point_at(float s, std::size_t& hint) const {
    if (points_.empty()) return btVector3(0, 0, 0);
    if (points_.size() == 1 || s <= 0.0f) return points_.front();
    if (s >= length()) return points_.back();
    // Inside the ends exactly one segment [i, i+1) holds s: the one segment_at finds.
    auto holds = [&](std::size_t i) {
        return i + 1 < points_.size() && cumulative_[i] <= s && s < cumulative_[i + 1];
    };
    if (holds(hint)) {
    } else if (holds(hint + 1)) {
        ++hint;
    } else if (hint > 0 && holds(hint - 1)) {
        --hint;
    } else {
        hint = segment_at(s);
    }
    return on_segment(hint, s);
}

btVector3 Polyline::on_segment(std::size_t i, float s) const {
    const float seg = cumulative_[i + 1] - cumulative_[i];
    // On lengths 0, 3, 7, s = 5 lies (5 - 3) / 4 = 0.5 along segment 1.
    const float t = seg > 0 ? (s - cumulative_[i]) / seg : 0.0f;
    return points_[i].lerp(points_[i + 1], t);
}

// Beyond either end the end segment's direction is used; a path too short to have one answers +z.
btVector3 Polyline::direction_at(float s) const {
    if (points_.size() < 2) return btVector3(0, 0, 1);
    const std::size_t i = segment_at(std::clamp(s, 0.0f, length()));
    return (points_[i + 1] - points_[i]).normalized();
}

Polyline::Projection Polyline::project(const btVector3& p) const {
    return project(p, 0.0f, length());
}

Polyline::Projection Polyline::project(const btVector3& p, float s_min, float s_max) const {
    Projection best;
    if (points_.empty()) return best;
    if (points_.size() == 1) {
        best.point = points_.front();
        best.distance = (p - best.point).length();
        return best;
    }
    s_min = std::clamp(s_min, 0.0f, length());
    // A window given backwards shrinks to the single distance s_min.
    s_max = std::clamp(s_max, s_min, length());
    float best_d2 = std::numeric_limits<float>::max();
    // Straight to the first segment that reaches s_min: long lanes and routes are walked
    // from where the caller already is, not from their start.
    const auto first = std::lower_bound(cumulative_.begin() + 1, cumulative_.end(), s_min);
    // The search finds the segment's far end, hence the minus 1; it starts at the second entry, so
    // the index cannot go below 0.
    for (auto i = std::size_t(first - cumulative_.begin()) - 1; i + 1 < points_.size(); ++i) {
        const float a = cumulative_[i];
        const float b = cumulative_[i + 1];
        if (a > s_max) break;
        const btVector3 ab = points_[i + 1] - points_[i];
        const float len2 = ab.length2();
        float t = len2 > 0 ? (p - points_[i]).dot(ab) / len2 : 0.0f;
        const float seg = b - a;
        // Limits the fraction to the part of the segment inside the window: for segment 3 to 7 and
        // window 4 to 6, t stays within 0.25 and 0.75.
        const float t_lo = seg > 0 ? std::max(0.0f, (s_min - a) / seg) : 0.0f;
        const float t_hi = seg > 0 ? std::min(1.0f, (s_max - a) / seg) : 0.0f;
        t = std::clamp(t, t_lo, t_hi);
        const btVector3 q = points_[i] + ab * t;
        const float d2 = (p - q).length2();
        // Strictly less, so of equally near places the earliest along the path wins.
        if (d2 < best_d2) {
            best_d2 = d2;
            best.point = q;
            best.s = a + seg * t;
        }
    }
    best.distance = std::sqrt(best_d2);
    return best;
}

// The copy measures from 0 again: cutting 1 to 5 out of a path of length 7 gives one of length 4.
// Equal ends give a single point, as append drops the repeat.
Polyline Polyline::slice(float s0, float s1) const {
    Polyline out;
    if (points_.empty()) return out;
    s0 = std::clamp(s0, 0.0f, length());
    s1 = std::clamp(s1, s0, length());
    out.append(point_at(s0));
    for (std::size_t i = 0; i < points_.size(); ++i) {
        // Strict on both sides, because the cut ends are added separately.
        if (cumulative_[i] > s0 && cumulative_[i] < s1) out.append(points_[i]);
    }
    out.append(point_at(s1));
    return out;
}

}  // namespace fl
