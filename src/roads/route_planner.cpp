/*
 * Finds the shortest drive between two lane points with A* over lane indices, counting metres of
 * lane plus a penalty for turning back. Each lane's g is the distance driven on reaching its
 * start, and the parent links give the chain of lanes from the goal back. Both the direct case and
 * the searched one fill the same span list, from which the last loop cuts and joins the route's
 * line.
 */
#include "roads/route_planner.hpp"

#include <algorithm>
#include <functional>
#include <limits>
#include <queue>

namespace fl {

Route RoutePlanner::plan(const btVector3& from, const btVector3& heading,
                         const btVector3& to) const {
    return plan(roads_->nearest(from, heading), roads_->nearest(to));
}

Route RoutePlanner::plan(const RoadNetwork::LanePoint& start,
                         const RoadNetwork::LanePoint& goal) const {
    if (!start.valid() || !goal.valid()) return {};
    const auto& lanes = roads_->lanes();
    std::vector<Route::Span> spans;

    // With the goal ahead on the same lane no search is needed. A goal behind must be reached by
    // leaving the lane and coming round.
    if (start.lane == goal.lane && goal.s >= start.s) {
        spans.push_back({start.lane, start.s, goal.s, 0.0f});
    } else {
        // Node i is "at the start of lane i"; the goal is reached when its lane is popped.
        const std::size_t n = lanes.size();
        constexpr float kInf = std::numeric_limits<float>::max();
        std::vector<float> g(n, kInf);
        std::vector<int> parent(n, -1);
        std::vector<bool> closed(n, false);
        using Entry = std::pair<float, int>;  // f, lane
        std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
        auto cost_of = [&](int lane) {
            const auto& l = lanes[std::size_t(lane)];
            // A connector joins one lane to one other, so the first entries tell whether it leads
            // back onto the same road.
            const bool u_turn =
                l.junction >= 0 && !l.prev.empty() && !l.next.empty() &&
                lanes[std::size_t(l.prev[0])].road == lanes[std::size_t(l.next[0])].road;
            return l.path.length() + (u_turn ? u_turn_penalty : 0.0f);
        };
        // A straight line is never longer than the drive, so the estimate does not hide a shorter
        // route.
        auto h = [&](int lane) {
            return (lanes[std::size_t(lane)].path.points().front() - goal.position).length();
        };
        // The search starts from the followers of the start lane, not the lane itself, which stays
        // open to be entered again as the goal.
        const float first = lanes[std::size_t(start.lane)].path.length() - start.s;
        for (int nx : lanes[std::size_t(start.lane)].next) {
            if (first < g[std::size_t(nx)]) {
                g[std::size_t(nx)] = first;
                parent[std::size_t(nx)] = start.lane;
                open.push({first + h(nx), nx});
            }
        }
        float best_total = kInf;
        while (!open.empty()) {
            const auto [f, lane] = open.top();
            open.pop();
            // f is the least a route through this entry could cost, so nothing left in the queue
            // can beat the total.
            if (f >= best_total) break;
            // A lane is queued again whenever a shorter way to it turns up; the later, dearer
            // entries are dropped here.
            if (closed[std::size_t(lane)]) continue;
            closed[std::size_t(lane)] = true;
            if (lane == goal.lane) {
                best_total = std::min(best_total, g[std::size_t(lane)] + goal.s);
                continue;
            }
            const float through = g[std::size_t(lane)] + cost_of(lane);
            for (int nx : lanes[std::size_t(lane)].next) {
                if (through < g[std::size_t(nx)]) {
                    g[std::size_t(nx)] = through;
                    parent[std::size_t(nx)] = lane;
                    open.push({through + h(nx), nx});
                }
            }
        }
        if (best_total == kInf) return {};  // unreachable
        std::vector<int> chain;
        // The start lane may also be the goal lane (target behind us on the same lane):
        // walk back until we meet the start lane as a parent.
        int at = goal.lane;
        chain.push_back(at);
        // The size test forces a first step even when goal and start are the same lane. A trip
        // from lane 4 round through 7, 5 and 8 then gives 4, 7, 5, 8, 4.
        while (parent[std::size_t(at)] != start.lane || chain.size() == 1) {
            at = parent[std::size_t(at)];
            if (at < 0) return {};
            chain.push_back(at);
            if (at == start.lane) break;
        }
        if (chain.back() != start.lane) chain.push_back(start.lane);
        std::reverse(chain.begin(), chain.end());
        for (std::size_t i = 0; i < chain.size(); ++i) {
            const float len = lanes[std::size_t(chain[i])].path.length();
            const float s0 = i == 0 ? start.s : 0.0f;
            const float s1 = i + 1 == chain.size() ? goal.s : len;
            spans.push_back({chain[i], s0, s1, 0.0f});
        }
    }

    Polyline path;
    float along = 0.0f;
    for (auto& span : spans) {
        // Taken from the joined line itself, so that route_s and the path's arc length agree.
        span.route_s = along;
        const Polyline piece = lanes[std::size_t(span.lane)].path.slice(span.s0, span.s1);
        for (const auto& p : piece.points()) path.append(p);
        along = path.length();
    }
    return Route::make(std::move(spans), std::move(path));
}

}  // namespace fl
