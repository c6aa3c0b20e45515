/*
 * Turns the city JSON into junctions, roads and buildings, and derives from them the directed
 * graph of lanes. from_json reads and checks the input, then build_lanes sets the junction radii,
 * cuts the road lanes to fit and has connect_junction bridge each junction with curved connectors.
 * Everything refers to everything else by index into the vectors, so an element's index is taken
 * just before it is pushed and the order must not change afterwards. The nearest-point queries at
 * the end only read the finished network, scanning it from end to end.
 */
#include "roads/road_network.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <stdexcept>

namespace fl {
namespace {

constexpr float kPi = 3.14159265358979f;

[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error("city: " + what);
}

// A quoted number such as "3.5" is refused, not converted. `what` names the item in the error
// text.
float number(const nlohmann::json& v, const std::string& what) {
    if (!v.is_number()) fail(what + " must be a number");
    const double d = v.get<double>();
    if (!std::isfinite(d)) fail(what + " must be finite");
    return float(d);
}

// Only a missing key gives the fallback. A key that is there with a wrong type, null included,
// still fails.
float number_or(const nlohmann::json& obj, const char* key, float fallback,
                const std::string& what) {
    auto it = obj.find(key);
    return it == obj.end() ? fallback : number(*it, what + " " + key);
}

// The second number of the pair is z, not y; the height comes from the caller.
btVector3 ground_point(const nlohmann::json& v, float y, const std::string& what) {
    if (!v.is_array() || v.size() != 2) fail(what + " must be [x, z]");
    return btVector3(number(v[0], what), y, number(v[1], what));
}

// Right of a horizontal direction with y up, +z forward and +x right.
btVector3 right_of(const btVector3& d) {
    // Going +z gives +x, and going +x gives -z. Any slope in d is dropped. When nothing horizontal
    // is left, as when two opposite directions were summed, +x stands in so that there is no
    // division by zero.
    btVector3 r(d.z(), 0, -d.x());
    const float len = r.length();
    return len > 1e-6f ? r / len : btVector3(1, 0, 0);
}

// The centre line shifted sideways by `offset` metres (positive = right of travel).
Polyline offset_line(const std::vector<btVector3>& pts, float offset) {
    Polyline out;
    const std::size_t n = pts.size();
    for (std::size_t i = 0; i < n; ++i) {
        const btVector3 d_in = i > 0 ? (pts[i] - pts[i - 1]).normalized() : btVector3(0, 0, 0);
        const btVector3 d_out = i + 1 < n ? (pts[i + 1] - pts[i]).normalized() : btVector3(0, 0, 0);
        // An end point has one segment and takes its normal. An inner point takes the normal of
        // the two unit directions summed, which halves the angle of the bend.
        btVector3 normal = right_of(i == 0 ? d_out : i + 1 == n ? d_in : d_in + d_out);
        // Mitre: keep the lane at its full width around bends.
        const btVector3 seg_normal = right_of(i == 0 ? d_out : d_in);
        // c is the cosine of half the bend. At a right angle it is 0.707, so an offset of 1.75 m
        // becomes 2.47 m along the mitre. The floor of 0.5 takes over for bends sharper than 120
        // degrees and holds the corner to twice the offset.
        const float c = std::max(0.5f, normal.dot(seg_normal));
        out.append(pts[i] + normal * (offset / c));
    }
    return out;
}

// Cubic curve that leaves p0 along d0 and arrives at p3 along d3, so a connector joins both lanes
// without a kink. The inner control points lie on those two tangents, k metres from the ends.
Polyline bezier(const btVector3& p0, const btVector3& d0, const btVector3& p3, const btVector3& d3,
                bool u_turn) {
    const float gap = (p3 - p0).length();
    // A U-turn needs longer arms to swing out. With the lane ends level and 3.5 m apart, k is 4.2
    // and the curve bulges three quarters of that, about 3.15 m. Other turns use half the gap, and
    // the minimums keep k from vanishing when the ends nearly meet.
    const float k = u_turn ? std::max(gap * 1.2f, 3.0f) : std::max(gap * 0.5f, 0.5f);
    const btVector3 p1 = p0 + d0 * k;
    const btVector3 p2 = p3 - d3 * k;
    Polyline out;
    constexpr int kSamples = 12;
    // Both ends are included, giving 13 points. At t = 0 and t = 1 the other terms are zero, so
    // the curve starts and stops exactly on the lane ends.
    for (int i = 0; i <= kSamples; ++i) {
        const float t = float(i) / kSamples;
        const float u = 1 - t;
        out.append(p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) +
                   p3 * (t * t * t));
    }
    return out;
}

}  // namespace

// Junctions are read before roads because roads name them by id and take their positions. Lanes
// come last, since a junction's radius depends on all the roads that meet there.
RoadNetwork RoadNetwork::from_json(const nlohmann::json& city) {
    if (!city.is_object()) fail("top level must be an object");
    RoadNetwork net;
    std::map<std::string, int> junction_ids;

    // value() returns a temporary, which the const reference keeps alive for the loop. A missing
    // key counts as an empty list.
    const auto& js = city.value("junctions", nlohmann::json::array());
    if (!js.is_array()) fail("junctions must be an array");
    for (const auto& j : js) {
        if (!j.is_object() || !j.contains("id") || !j["id"].is_string())
            fail("every junction needs a text id");
        Junction junction;
        junction.id = j["id"].get<std::string>();
        const std::string what = "junction '" + junction.id + "'";
        if (!j.contains("pos")) fail(what + " has no pos");
        junction.position = ground_point(j["pos"], number_or(j, "y", 0.0f, what), what + " pos");
        // The id maps to the index the junction gets from the push below, so the two must stay
        // together. emplace leaves the map alone when the id is known, which is how duplicates
        // show up.
        if (!junction_ids.emplace(junction.id, int(net.junctions_.size())).second)
            fail(what + " is defined twice");
        net.junctions_.push_back(junction);
    }

    const auto& rs = city.value("roads", nlohmann::json::array());
    if (!rs.is_array()) fail("roads must be an array");
    std::map<std::string, int> road_ids;
    for (const auto& r : rs) {
        if (!r.is_object() || !r.contains("id") || !r["id"].is_string())
            fail("every road needs a text id");
        Road road;
        road.id = r["id"].get<std::string>();
        const std::string what = "road '" + road.id + "'";
        if (!road_ids.emplace(road.id, int(net.roads_.size())).second)
            fail(what + " is defined twice");
        // Both ends are resolved the same way, and the first letter of the key tells which index
        // to set.
        for (const char* end : {"from", "to"}) {
            if (!r.contains(end) || !r[end].is_string()) fail(what + " needs '" + end + "'");
            auto it = junction_ids.find(r[end].get<std::string>());
            if (it == junction_ids.end())
                fail(what + " names unknown junction '" + r[end].get<std::string>() + "'");
            (end[0] == 'f' ? road.from : road.to) = it->second;
        }
        // Read as a float so that a count such as 1.5 is seen and refused, not quietly cut down to
        // 1.
        const float lanes = number_or(r, "lanes", 1.0f, what);
        if (lanes < 1 || lanes > 4 || lanes != std::floor(lanes))
            fail(what + " lanes must be 1 to 4");
        road.lanes = int(lanes);
        road.lane_width = number_or(r, "lane_width", 3.5f, what);
        if (road.lane_width < 2.0f || road.lane_width > 6.0f)
            fail(what + " lane_width must be 2 to 6 m");
        const float limit = number_or(r, "speed_limit", 50.0f, what);
        if (limit <= 0.0f || limit > 200.0f) fail(what + " speed_limit must be 1 to 200 km/h");
        road.oneway = r.value("oneway", false);

        const btVector3 a = net.junctions_[std::size_t(road.from)].position;
        const btVector3 b = net.junctions_[std::size_t(road.to)].position;
        std::vector<btVector3> pts{a};
        if (r.contains("via")) {
            if (!r["via"].is_array()) fail(what + " via must be an array");
            const std::size_t n = r["via"].size();
            for (std::size_t i = 0; i < n; ++i) {
                // Bend points carry no height of their own, so y is spread evenly by their count,
                // not by distance. Between ends at 0 and 6 m, two bend points get 2 and 4 m.
                const float y = a.y() + (b.y() - a.y()) * float(i + 1) / float(n + 1);
                pts.push_back(ground_point(r["via"][i], y, what + " via"));
            }
        }
        pts.push_back(b);
        road.centre = Polyline(pts);
        // This also stops a road from a junction to itself without bend points, whose length is
        // zero.
        if (road.centre.length() < 1.0f) fail(what + " is shorter than a metre");
        // Must run before the road is pushed, while the size of roads_ is still this road's index.
        net.junctions_[std::size_t(road.from)].roads.push_back(int(net.roads_.size()));
        // A loop road is listed once at its junction; connect_junction handles both of its ends in
        // that one visit.
        if (road.to != road.from)
            net.junctions_[std::size_t(road.to)].roads.push_back(int(net.roads_.size()));
        net.roads_.push_back(std::move(road));
        // Kept in step with roads_, one entry per road, and turned from km/h into m/s: 50 becomes
        // about 13.9.
        net.road_speed_.push_back(limit / 3.6f);
    }

    for (const auto& b : city.value("buildings", nlohmann::json::array())) {
        if (!b.is_object() || !b.contains("pos") || !b.contains("size"))
            fail("every building needs pos and size");
        Building building;
        // Buildings have no height key, so their base is put at y = 0.
        building.position = ground_point(b["pos"], 0.0f, "building pos");
        const auto& s = b["size"];
        if (!s.is_array() || s.size() != 3) fail("building size must be [w, h, d]");
        building.size = btVector3(number(s[0], "building size"), number(s[1], "building size"),
                                  number(s[2], "building size"));
        if (building.size.x() <= 0 || building.size.y() <= 0 || building.size.z() <= 0)
            fail("building size must be positive");
        building.yaw = number_or(b, "yaw", 0.0f, "building") * kPi / 180.0f;
        net.buildings_.push_back(building);
    }

    net.build_lanes();
    return net;
}

// Trouble with opening or parsing is reported with the path in front. Faults in the content come
// from from_json, which names the item instead.
RoadNetwork RoadNetwork::load(const std::string& path) {
    std::ifstream in(path);
    if (!in) fail("cannot open " + path);
    nlohmann::json city;
    try {
        in >> city;
    } catch (const nlohmann::json::exception& e) {
        fail(path + ": " + e.what());
    }
    return from_json(city);
}

// The steps build on each other: radii first because they set how much is cut off each lane, then
// the lanes of all roads, then the connectors, which need the lanes on both sides. Road lanes
// therefore fill the front of lanes_ and connectors follow.
void RoadNetwork::build_lanes() {
    for (auto& j : junctions_) {
        // Two-way roads with one 3.5 m lane each way have a half width of 3.5, so a crossing of
        // three or more gets a radius of 5.5 m.
        float widest = 0.0f;
        for (int r : j.roads) widest = std::max(widest, roads_[std::size_t(r)].half_width());
        // A plain bend or dead end needs little room; a crossing needs space to turn.
        j.radius = j.roads.size() > 2 ? widest + 2.0f : j.roads.size() == 2 ? 1.0f : 0.5f;
    }
    road_forward_.assign(roads_.size(), {});
    road_backward_.assign(roads_.size(), {});
    for (std::size_t r = 0; r < roads_.size(); ++r) {
        const Road& road = roads_[r];
        const float trim_from = junctions_[std::size_t(road.from)].radius;
        const float trim_to = junctions_[std::size_t(road.to)].radius;
        // At least 2 m of centre line must remain between the two cuts. With a radius of 5.5 m at
        // both ends, a road needs 13 m.
        if (road.centre.length() < trim_from + trim_to + 2.0f)
            fail("road '" + road.id + "' is too short for its junctions");
        // Reversed points make the backward lanes run in their own direction of travel, so the
        // same positive offset puts them on the right as well.
        std::vector<btVector3> back(road.centre.points().rbegin(), road.centre.points().rend());
        for (int dir = 0; dir < (road.oneway ? 1 : 2); ++dir) {
            for (int i = 0; i < road.lanes; ++i) {
                // One-way lanes are spread about the centre line: three of 3.5 m lie at -3.5, 0
                // and 3.5. Two-way lanes start half a width to the right of it, at 1.75, then
                // 5.25.
                const float offset =
                    road.oneway ? (float(i) - float(road.lanes - 1) * 0.5f) * road.lane_width
                                : (float(i) + 0.5f) * road.lane_width;
                Polyline full = offset_line(dir == 0 ? road.centre.points() : back, offset);
                // A backward lane starts at the `to` junction, so the cuts swap places.
                const float t0 = dir == 0 ? trim_from : trim_to;
                const float t1 = dir == 0 ? trim_to : trim_from;
                Lane lane;
                lane.road = int(r);
                lane.index = i;
                lane.path = full.slice(t0, full.length() - t1);
                lane.width = road.lane_width;
                lane.speed_limit = road_speed_[r];
                (dir == 0 ? road_forward_ : road_backward_)[r].push_back(int(lanes_.size()));
                lanes_.push_back(std::move(lane));
            }
        }
    }
    for (std::size_t j = 0; j < junctions_.size(); ++j) connect_junction(int(j));
}

// Joins the ends of incoming lanes to the starts of outgoing ones with new connector lanes. The
// road lanes of every road must exist by now.
void RoadNetwork::connect_junction(int j) {
    const Junction& junction = junctions_[std::size_t(j)];
    struct End {
        int road;
        const std::vector<int>* lanes;
    };
    std::vector<End> incoming, outgoing;
    for (int r : junction.roads) {
        const Road& road = roads_[std::size_t(r)];
        // Two separate tests, not an else, because a loop road both ends and starts here.
        if (road.to == j) {
            incoming.push_back({r, &road_forward_[std::size_t(r)]});
            if (!road.oneway) outgoing.push_back({r, &road_backward_[std::size_t(r)]});
        }
        if (road.from == j) {
            outgoing.push_back({r, &road_forward_[std::size_t(r)]});
            if (!road.oneway) incoming.push_back({r, &road_backward_[std::size_t(r)]});
        }
    }
    // Lane lists are compared by address below: the same road with different lists means turning
    // back, which is allowed only where no other road leads on.
    const bool dead_end = junction.roads.size() == 1;
    for (const End& in : incoming) {
        for (const End& out : outgoing) {
            if (in.road == out.road && !dead_end && in.lanes != out.lanes) continue;  // no U-turns
            if (in.lanes == out.lanes) continue;  // a oneway loop onto itself
            const int n_in = int(in.lanes->size());
            const int n_out = int(out.lanes->size());
            for (int a = 0; a < n_in; ++a) {
                for (int b = 0; b < n_out; ++b) {
                    // Not every pair is joined. A lane keeps its index, or takes the last one when
                    // the other road has fewer, and the last incoming lane also feeds the extra
                    // outgoing ones. Three lanes into two give 0-0, 1-1, 2-1; two into three give
                    // 0-0, 1-1, 1-2.
                    const bool same = b == std::min(a, n_out - 1);
                    const bool spread = a == n_in - 1 && b > a;
                    if (!same && !spread) continue;
                    const int from = (*in.lanes)[std::size_t(a)];
                    const int to = (*out.lanes)[std::size_t(b)];
                    // These references point into lanes_ and may dangle once the connector is
                    // pushed, so everything taken from them is read before that.
                    const Lane& la = lanes_[std::size_t(from)];
                    const Lane& lb = lanes_[std::size_t(to)];
                    const btVector3 p0 = la.path.points().back();
                    const btVector3 d0 = la.path.direction_at(la.path.length());
                    const btVector3 p3 = lb.path.points().front();
                    const btVector3 d3 = lb.path.direction_at(0.0f);
                    Lane conn;
                    // road stays at -1, which together with a set junction marks the lane as a
                    // connector.
                    conn.junction = j;
                    conn.index = b;
                    conn.path = bezier(p0, d0, p3, d3, in.road == out.road);
                    conn.width = std::min(la.width, lb.width);
                    const bool turning = d0.dot(d3) < 0.87f;  // more than ~30 degrees
                    // The slowest of both lanes and the turn counts. A right-angle turn has a dot
                    // product of 0 and gets at most 7 m/s, while going straight on the large
                    // number leaves the choice to the lanes.
                    conn.speed_limit =
                        std::min({la.speed_limit, lb.speed_limit, turning ? 7.0f : 1e9f});
                    const int c = int(lanes_.size());
                    conn.prev.push_back(from);
                    conn.next.push_back(to);
                    // The push can move the whole vector, so the links back to the neighbours are
                    // made afterwards and by index. Each link is stored on both sides, in next and
                    // in prev.
                    lanes_.push_back(std::move(conn));
                    lanes_[std::size_t(from)].next.push_back(c);
                    lanes_[std::size_t(to)].prev.push_back(c);
                }
            }
        }
    }
}

// Connectors are searched along with road lanes. On a tie the lane with the lower index stays.
RoadNetwork::LanePoint RoadNetwork::nearest(const btVector3& p) const {
    LanePoint best;
    best.distance = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < lanes_.size(); ++i) {
        const auto proj = lanes_[i].path.project(p);
        if (proj.distance < best.distance) best = {int(i), proj.s, proj.point, proj.distance};
    }
    return best;
}

// The plain nearest lane comes first, to set how far away a lane with a better direction may lie
// and to be the answer if there is none.
RoadNetwork::LanePoint RoadNetwork::nearest(const btVector3& p, const btVector3& heading) const {
    const LanePoint any = nearest(p);
    // Only the horizontal part of the heading counts. If that is next to nothing there is no
    // direction to match.
    btVector3 h(heading.x(), 0, heading.z());
    if (!any.valid() || h.length2() < 1e-8f) return any;
    h.normalize();
    LanePoint best;
    best.distance = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < lanes_.size(); ++i) {
        const auto proj = lanes_[i].path.project(p);
        // With the nearest lane 1 m away, a lane 3.5 m wide is considered up to 6.25 m. This lets
        // the opposite side of the road win on direction, but not a distant street.
        if (proj.distance > any.distance + lanes_[i].width * 1.5f) continue;
        if (lanes_[i].path.direction_at(proj.s).dot(h) < 0.5f) continue;
        if (proj.distance < best.distance) best = {int(i), proj.s, proj.point, proj.distance};
    }
    return best.valid() ? best : any;
}

// Takes the smallest signed distance to any road or junction, negative inside, and cuts it off at
// 0 at the end. With no roads or junctions it returns the largest float.
float RoadNetwork::distance_off_road(const btVector3& p) const {
    float best = std::numeric_limits<float>::max();
    const btVector3 flat(p.x(), 0, p.z());
    auto flatten = [](const btVector3& v) { return btVector3(v.x(), 0, v.z()); };
    for (const Road& road : roads_) {
        // Roads are nearly flat: compare on the ground plane.
        const auto proj = road.centre.project(p);
        // From 10 m beside the centre line of a road with a half width of 3.5 m, 6.5 m remain.
        const float d = (flat - flatten(proj.point)).length() - road.half_width();
        best = std::min(best, d);
    }
    for (const Junction& j : junctions_) {
        float widest = 0.0f;
        for (int r : j.roads) widest = std::max(widest, roads_[std::size_t(r)].half_width());
        // A disc round each junction counts as paved too. It is at least as wide as the widest
        // road there plus a metre, since a dead end's own radius of 0.5 m would cover almost
        // nothing.
        const float d = (flat - flatten(j.position)).length() - std::max(j.radius, widest) - 1.0f;
        best = std::min(best, d);
    }
    return std::max(0.0f, best);
}

}  // namespace fl
