#pragma once

#include "roads/polyline.hpp"

#include <vector>

namespace fl {

// A planned drive along lanes: the lanes in order and the line through them, from the
// lane point nearest the start to the lane point nearest the target.
class Route {
  public:
    struct Span {
        int lane = -1;
        float s0 = 0.0f;  // part of the lane driven
        float s1 = 0.0f;
        float route_s = 0.0f;  // where the span starts along the route
    };

    bool found() const { return found_; }
    const Polyline& path() const { return path_; }
    const std::vector<Span>& spans() const { return spans_; }
    float length() const { return path_.length(); }
    // The lane under arc length s of the route (-1 for an empty route).
    int lane_at(float s) const;

    // Built by the route planner.
    static Route make(std::vector<Span> spans, Polyline path);

  private:
    bool found_ = false;
    std::vector<Span> spans_;
    Polyline path_;
};

}  // namespace fl
