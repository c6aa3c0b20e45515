/*
 * Loads the road network and the level file into one layout that is read-only once shared. For
 * each level the authored points are snapped to lanes, which gives the taxi's place, its facing
 * and the kerb side; the landmark is then read from the same JSON object. The pickup has to be
 * finished before the drop-off, because a drop-off without "toward" is chosen by planning routes
 * from the pickup. Faults end in a std::runtime_error that names the place in the file.
 */
#include "scenes/city_layout.hpp"

#include <cmath>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/assets.hpp"
#include "roads/route_planner.hpp"

namespace fl {

namespace {

Vec3 to_vec(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}

// Heights are not authored: the point is put at y = 0 and snapping supplies the lane's position.
Vec3 ground_point(const nlohmann::json& xz, const std::string& what) {
    if (!xz.is_array() || xz.size() != 2 || !xz[0].is_number() || !xz[1].is_number())
        throw std::runtime_error(what + " needs [x, z]");
    return {xz[0].get<float>(), 0, xz[1].get<float>()};
}

CityLayout::Landmark landmark(const nlohmann::json& p, const std::string& what) {
    CityLayout::Landmark l;
    // Kind and yaw may be left out; position and size are required, and a missing key throws a
    // JSON exception that load turns into an error with the level's number.
    l.kind = p.value("landmark", std::string("building"));
    l.position = ground_point(p.at("landmark_pos"), what + " landmark_pos");
    const auto& s = p.at("landmark_size");
    if (!s.is_array() || s.size() != 3) throw std::runtime_error(what + " landmark_size");
    l.size = {s[0].get<float>(), s[1].get<float>(), s[2].get<float>()};
    l.yaw = p.value("landmark_yaw", 0.0f);
    return l;
}

// Snaps to the lane nearest `at` that runs along `heading` (any lane without one).
CityLayout::Place snap(const RoadNetwork& roads, Vec3 at, const Vec3* heading,
                       const std::string& what) {
    btVector3 p(at.x, at.y, at.z);
    RoadNetwork::LanePoint lp =
        heading ? roads.nearest(p, btVector3(heading->x, heading->y, heading->z))
                : roads.nearest(p);
    // This has to come before the lane index is used below.
    if (!lp.valid()) throw std::runtime_error(what + ": the city has no lanes");
    // A place authored off the streets would snap to whichever road happens to be nearest.
    if (lp.distance > roads.lane(lp.lane).width * 2)
        throw std::runtime_error(what + " is " + std::to_string(int(lp.distance)) +
                                 " m from the nearest road");
    const auto& lane = roads.lane(lp.lane);
    btVector3 dir = lane.path.direction_at(lp.s);
    // Only the heading matters, so any slope is dropped. A direction with nothing left on the
    // ground plane falls back to +z, since it could not be normalized.
    dir.setY(0);
    if (dir.length2() < 1e-6f) dir = btVector3(0, 0, 1);
    dir.normalize();
    CityLayout::Place place;
    place.position = to_vec(lp.position);
    place.rotation = Quat::look_rotation({dir.x(), 0, dir.z()});
    // The direction turned a quarter to the right: driving along +z (0, 0, 1) gives (1, 0, 0). It
    // has unit length because dir does.
    place.kerb = Vec3{dir.z(), 0, -dir.x()};
    return place;
}

// The drop-off on whichever side of the street the taxi reaches first from its start.
CityLayout::Place nearest_arrival(const RoadNetwork& roads, const CityLayout::Place& from, Vec3 at,
                                  const std::string& what) {
    CityLayout::Place any = snap(roads, at, nullptr, what);
    const Vec3 d = any.rotation * Vec3::forward();
    RoutePlanner planner(roads);
    const Vec3 f = from.rotation * Vec3::forward();
    // If neither direction can be reached by a route, the plain nearest lane stands.
    CityLayout::Place best = any;
    float best_length = -1;
    // Tries the nearest lane's direction and its opposite and keeps the shorter route. On a tie
    // the first one stays, as the comparison is strict.
    for (Vec3 heading : {d, -d}) {
        CityLayout::Place p = snap(roads, at, &heading, what);
        Route r = planner.plan(btVector3(from.position.x, from.position.y, from.position.z),
                               btVector3(f.x, f.y, f.z),
                               btVector3(p.position.x, p.position.y, p.position.z));
        if (r.found() && (best_length < 0 || r.length() < best_length)) {
            best = p;
            best_length = r.length();
        }
    }
    return best;
}

}  // namespace

CityLayout CityLayout::load(const std::string& city_path, const std::string& levels_path) {
    CityLayout c;
    auto roads = std::make_shared<RoadNetwork>(RoadNetwork::load(city_path));
    c.roads_ = roads;
    std::ifstream in(levels_path);
    if (!in) throw std::runtime_error("cannot open " + levels_path);
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(in);
    } catch (const std::exception& e) {
        throw std::runtime_error(levels_path + ": " + e.what());
    }
    const auto& list = doc.at("levels");
    // The levels are written into a fixed array by index, so the count must match before the loop
    // starts.
    if (!list.is_array() || list.size() != kLevels)
        throw std::runtime_error(levels_path + ": needs exactly ten levels");
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto& lv = list[i];
        const std::string what = levels_path + " level " + std::to_string(i + 1);
        try {
            Level& L = c.levels_[i];
            // The number comes from the position in the list; the "n" field is not read. The third
            // entry is level 3, both here and in error messages.
            L.number = static_cast<int>(i) + 1;
            const auto& pu = lv.at("pickup");
            Vec3 at = ground_point(pu.at("at"), what + " pickup.at");
            Vec3 toward = ground_point(pu.at("toward"), what + " pickup.toward");
            Vec3 heading = toward - at;
            L.pickup = snap(*roads, at, &heading, what + " pickup");
            // Set after the snap, which returns a whole new Place and would overwrite it.
            L.pickup.landmark = landmark(pu, what + " pickup");
            const auto& dr = lv.at("dropoff");
            // The drop-off lies on the lane the taxi arrives by, when the level says which.
            const Vec3 drop_at = ground_point(dr.at("at"), what + " dropoff.at");
            Vec3 drop_heading;
            if (dr.contains("toward"))
                drop_heading = ground_point(dr.at("toward"), what + " dropoff.toward") - drop_at;
            if (dr.contains("toward"))
                L.dropoff = snap(*roads, drop_at, &drop_heading, what + " dropoff");
            else
                L.dropoff = nearest_arrival(*roads, L.pickup, drop_at, what + " dropoff");
            L.dropoff.landmark = landmark(dr, what + " dropoff");
        } catch (const nlohmann::json::exception& e) {
            // Only JSON errors need the level's name added; those thrown by the helpers already
            // carry it and pass through.
            throw std::runtime_error(what + ": " + e.what());
        }
    }
    return c;
}

std::shared_ptr<const CityLayout> CityLayout::shared() {
    static std::mutex m;
    static std::shared_ptr<const CityLayout> city;
    std::lock_guard<std::mutex> lock(m);
    // The lock is held while loading, so callers on other threads wait and get the same city. If
    // load throws, `city` stays empty and the next call tries again.
    if (!city)
        city =
            std::make_shared<CityLayout>(load(asset_path("city.json"), asset_path("levels.json")));
    return city;
}

}  // namespace fl
