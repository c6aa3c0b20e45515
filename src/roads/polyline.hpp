#pragma once

#include <LinearMath/btVector3.h>

#include <vector>

namespace fl {

// A piece-wise straight line with arc-length parameter s (metres from the first point).
// Lanes, routes and the path follower all walk along one.
class Polyline {
  public:
    struct Projection {
        float s = 0.0f;         // arc length of the closest point
        float distance = 0.0f;  // from the query point to it
        btVector3 point{0, 0, 0};
    };

    Polyline() = default;
    explicit Polyline(std::vector<btVector3> points);

    void append(const btVector3& p);

    const std::vector<btVector3>& points() const { return points_; }
    bool empty() const { return points_.empty(); }
    float length() const { return cumulative_.empty() ? 0.0f : cumulative_.back(); }

    // Point and unit tangent at arc length s, clamped to the ends.
    btVector3 point_at(float s) const;
    btVector3 direction_at(float s) const;
    // The same point, its segment looked for first where `hint` says (and `hint` left on
    // the one found): one walking along finds it there or next door.
    btVector3 point_at(float s, std::size_t& hint) const;

    // Closest point, optionally only among arcs in [s_min, s_max] (used to keep
    // progress monotone on routes that pass near themselves).
    Projection project(const btVector3& p) const;
    Projection project(const btVector3& p, float s_min, float s_max) const;

    // The part between s0 and s1 (s0 <= s1), as its own polyline.
    Polyline slice(float s0, float s1) const;

  private:
    std::size_t segment_at(float s) const;
    btVector3 on_segment(std::size_t i, float s) const;

    std::vector<btVector3> points_;
    std::vector<float> cumulative_;
};

}  // namespace fl
