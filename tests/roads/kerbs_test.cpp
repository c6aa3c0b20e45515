#include "roads/kerbs.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <string>

#include "roads/road_network.hpp"

namespace fl {
namespace {

// Distance on the ground from p to a kerb stone (0 inside it).
float distance_to(const Kerbs::Piece& k, const btVector3& p) {
    const float c = std::cos(k.yaw), s = std::sin(k.yaw);
    const float dx = p.x() - k.centre.x(), dz = p.z() - k.centre.z();
    const float lx = std::fabs(dx * c - dz * s) - k.size.x() * 0.5f;
    const float lz = std::fabs(dx * s + dz * c) - k.size.z() * 0.5f;
    return std::hypot(std::max(lx, 0.0f), std::max(lz, 0.0f));
}

// A car on any lane, turns included, keeps its wheels well off every kerb: the autopilot and
// the traffic never feel them.
TEST(Kerbs, EveryLaneKeepsClearOfEveryKerb) {
    for (const char* file : {"/city.json", "/test_city.json"}) {
        const auto net = RoadNetwork::load(std::string(FARELINE_SOURCE_ASSETS) + file);
        const auto kerbs = Kerbs::lay(net);
        ASSERT_GE(kerbs.size(), 2 * net.roads().size()) << file;
        float nearest = 1e9f;
        for (const auto& lane : net.lanes())
            for (float s = 0; s <= lane.path.length(); s += 0.5f)
                for (const auto& k : kerbs)
                    nearest = std::min(nearest, distance_to(k, lane.path.point_at(s)));
        // Half a taxi's width and a hand's breadth to spare.
        EXPECT_GT(nearest, 1.2f) << file;
    }
}

// The stones sit on the ground at the road's edge; a square is kerbed only where no road
// leaves it, so the far side of a T is closed and its three mouths are open.
TEST(Kerbs, EdgesOfTheRoadsAndTheClosedSideOfAJunction) {
    const nlohmann::json city = {{"junctions",
                                  {{{"id", "w"}, {"pos", {-100, 0}}},
                                   {{"id", "c"}, {"pos", {0, 0}}},
                                   {{"id", "e"}, {"pos", {100, 0}}},
                                   {{"id", "n"}, {"pos", {0, 100}}}}},
                                 {"roads",
                                  {{{"id", "a"}, {"from", "w"}, {"to", "c"}},
                                   {{"id", "b"}, {"from", "c"}, {"to", "e"}},
                                   {{"id", "d"}, {"from", "c"}, {"to", "n"}}}}};
    const auto net = RoadNetwork::from_json(city);
    const auto kerbs = Kerbs::lay(net);
    const float h = Kerbs::square_half(net, 1);
    const float edge = net.roads()[0].half_width() + Kerbs::kWidth * 0.5f;
    int road_edges = 0, closed_at_c = 0;
    for (const auto& k : kerbs) {
        EXPECT_FLOAT_EQ(k.centre.y(), Kerbs::kHeight * 0.5f);
        const float along_x = std::fabs(std::sin(k.yaw));  // 1 when the stone runs along x
        if (std::fabs(k.centre.z()) < 50 && std::fabs(std::fabs(k.centre.z()) - edge) < 1e-3f &&
            along_x > 0.99f)
            ++road_edges;
        if (std::fabs(k.centre.x()) < 1e-3f &&
            std::fabs(k.centre.z() + h + Kerbs::kWidth * 0.5f) < 1e-3f) {
            ++closed_at_c;
            EXPECT_GE(k.size.z(), 2 * h);  // corner to corner
        }
    }
    EXPECT_EQ(road_edges, 4) << "both edges of the two roads along x";
    EXPECT_EQ(closed_at_c, 1) << "the south side of the T";
    for (const auto& k : kerbs)  // no stone across a mouth of the T
        EXPECT_FALSE(std::fabs(k.centre.z() - (h + Kerbs::kWidth * 0.5f)) < 1e-3f &&
                     std::fabs(k.centre.x()) < h);
}

}  // namespace
}  // namespace fl
