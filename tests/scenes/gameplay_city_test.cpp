#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "roads/route_planner.hpp"
#include "scenes/city_layout.hpp"

namespace fl {
namespace {

// Every fare must be drivable: a route on the lanes from the start point, the way the taxi
// faces, to the drop-off zone, and no drop-off on top of its own start.
TEST(GameplayCity, EveryDropOffIsReachableFromItsStart) {
    auto city = CityLayout::shared();
    RoutePlanner planner(city->roads());
    for (const auto& L : city->levels()) {
        const Vec3 s = L.pickup.position, t = L.dropoff.position;
        const Vec3 f = L.pickup.rotation * Vec3::forward();
        Route r = planner.plan(btVector3(s.x, s.y, s.z), btVector3(f.x, f.y, f.z),
                               btVector3(t.x, t.y, t.z));
        ASSERT_TRUE(r.found()) << "level " << L.number;
        EXPECT_GT(r.length(), 60.0f) << "level " << L.number;
        EXPECT_LT(r.length(), 700.0f) << "level " << L.number;
        std::printf("level %d route %.0f m\n", L.number, r.length());
    }
}

}  // namespace
}  // namespace fl

namespace fl {
namespace {

// A fare placed in the middle of a block is an authoring slip, not something to snap away.
TEST(GameplayCity, PlaceOffTheStreetsIsRefused) {
    std::ifstream in(std::string(FARELINE_SOURCE_ASSETS) + "/levels.json");
    nlohmann::json levels = nlohmann::json::parse(in);
    levels["levels"][5]["pickup"]["at"] = {455, 325};  // inside a block
    const std::string path = ::testing::TempDir() + "/off_street_levels.json";
    std::ofstream(path) << levels.dump();
    try {
        CityLayout::load(std::string(FARELINE_SOURCE_ASSETS) + "/city.json", path);
        FAIL() << "loaded a level off the streets";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("level 6 pickup"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace fl
