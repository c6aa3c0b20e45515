/*
 * Bundles planned spans with their line, and finds the lane at s by scanning spans, which must
 * ascend in route_s.
 */
#include "roads/route.hpp"

namespace fl {

int Route::lane_at(float s) const {
    int lane = -1;
    for (const Span& span : spans_) {
        if (span.route_s > s) break;
        lane = span.lane;
    }
    return lane;
}

Route Route::make(std::vector<Span> spans, Polyline path) {
    Route r;
    r.found_ = !spans.empty();
    r.spans_ = std::move(spans);
    r.path_ = std::move(path);
    return r;
}

}  // namespace fl
