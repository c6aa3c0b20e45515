#include "roads/road_network.hpp"
#include "roads/route_planner.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <stdexcept>

namespace fl {
namespace {

using nlohmann::json;

// n x n junctions `spacing` apart, every neighbour joined by a two-way road.
json grid_city(int n, float spacing) {
    json city{{"junctions", json::array()}, {"roads", json::array()}};
    auto id = [](int c, int r) { return "j" + std::to_string(c) + "_" + std::to_string(r); };
    for (int c = 0; c < n; ++c)
        for (int r = 0; r < n; ++r)
            city["junctions"].push_back({{"id", id(c, r)}, {"pos", {c * spacing, r * spacing}}});
    for (int c = 0; c < n; ++c) {
        for (int r = 0; r < n; ++r) {
            if (c + 1 < n)
                city["roads"].push_back(
                    {{"id", "h" + id(c, r)}, {"from", id(c, r)}, {"to", id(c + 1, r)}});
            if (r + 1 < n)
                city["roads"].push_back(
                    {{"id", "v" + id(c, r)}, {"from", id(c, r)}, {"to", id(c, r + 1)}});
        }
    }
    return city;
}

TEST(RoadNetwork, TestCityLanesKeepRightAndConnect) {
    const auto net = RoadNetwork::load(std::string(FARELINE_SOURCE_ASSETS) + "/test_city.json");
    ASSERT_FALSE(net.lanes().empty());
    EXPECT_FALSE(net.buildings().empty());
    int road_lanes = 0;
    for (const auto& lane : net.lanes()) {
        // Nobody gets stuck: every lane leads somewhere and is reached from somewhere.
        EXPECT_FALSE(lane.next.empty());
        EXPECT_FALSE(lane.prev.empty());
        if (lane.road < 0) continue;
        ++road_lanes;
        // Right-hand traffic: the lane lies right of its own direction of travel.
        const auto& road = net.roads()[std::size_t(lane.road)];
        const float mid = lane.path.length() * 0.5f;
        const btVector3 p = lane.path.point_at(mid);
        const btVector3 d = lane.path.direction_at(mid);
        const auto on_centre = road.centre.project(p);
        const btVector3 right(d.z(), 0, -d.x());
        const float side = (p - on_centre.point).dot(right);
        EXPECT_NEAR(side, (lane.index + 0.5f) * road.lane_width, 0.05f) << road.id;
        EXPECT_EQ(net.distance_off_road(p), 0.0f);
    }
    // 24 roads of which 3 have two lanes each way, plus the bend.
    EXPECT_EQ(road_lanes, 21 * 2 + 3 * 4 + 2);
    EXPECT_GT(net.distance_off_road(btVector3(50, 0, 50)), 30.0f);  // middle of a block
}

TEST(RoadNetwork, RejectsBadCities) {
    const json junctions =
        json::array({{{"id", "a"}, {"pos", {0, 0}}}, {{"id", "b"}, {"pos", {100, 0}}}});
    const struct {
        const char* name;
        json road;
    } cases[] = {
        {"unknown junction", {{"id", "r"}, {"from", "a"}, {"to", "zz"}}},
        {"no lanes", {{"id", "r"}, {"from", "a"}, {"to", "b"}, {"lanes", 0}}},
        {"fractional lanes", {{"id", "r"}, {"from", "a"}, {"to", "b"}, {"lanes", 1.5}}},
        {"narrow lane", {{"id", "r"}, {"from", "a"}, {"to", "b"}, {"lane_width", 0.5}}},
        {"text width", {{"id", "r"}, {"from", "a"}, {"to", "b"}, {"lane_width", "wide"}}},
        {"bad via", {{"id", "r"}, {"from", "a"}, {"to", "b"}, {"via", {{1, 2, 3}}}}},
        {"no id", {{"from", "a"}, {"to", "b"}}},
    };
    for (const auto& c : cases) {
        json city{{"junctions", junctions}, {"roads", {c.road}}};
        EXPECT_THROW(RoadNetwork::from_json(city), std::runtime_error) << c.name;
    }
    json twice{{"junctions", {junctions[0], junctions[0]}}, {"roads", json::array()}};
    EXPECT_THROW(RoadNetwork::from_json(twice), std::runtime_error);
    json loop{{"junctions", junctions}, {"roads", {{{"id", "r"}, {"from", "a"}, {"to", "a"}}}}};
    EXPECT_THROW(RoadNetwork::from_json(loop), std::runtime_error);
    EXPECT_THROW(RoadNetwork::load("no/such/city.json"), std::runtime_error);
}

TEST(RoadNetwork, NearestPrefersTheLaneAlongTheHeading) {
    const auto net = RoadNetwork::from_json(grid_city(2, 100));
    // On the centre line of the road along +x at z = 0: both lanes are 1.75 m away.
    const btVector3 p(50, 0, 0);
    for (float dir : {1.0f, -1.0f}) {
        const auto lp = net.nearest(p, btVector3(dir, 0, 0));
        ASSERT_TRUE(lp.valid());
        EXPECT_GT(net.lane(lp.lane).path.direction_at(lp.s).x() * dir, 0.9f);
        EXPECT_NEAR(lp.distance, 1.75f, 0.01f);
    }
}

TEST(RoutePlanner, ShortestRoutesOnAGrid) {
    const auto net = RoadNetwork::from_json(grid_city(4, 100));
    const RoutePlanner planner(net);
    const struct {
        btVector3 from, heading, to;
        float min_len, max_len;
    } cases[] = {
        // Same lane, straight ahead.
        {{20, 0, -1.75f}, {1, 0, 0}, {80, 0, -1.75f}, 59, 61},
        // Across the grid: 300 m east then 300 m north, whatever the order of turns.
        {{10, 0, -1.75f}, {1, 0, 0}, {301.75f, 0, 290}, 560, 590},
        // Target behind us on our own lane: round a block instead of reversing.
        {{80, 0, -1.75f}, {1, 0, 0}, {20, 0, -1.75f}, 300, 420},
        // Off the road in a block: ends at the nearest kerb lane.
        {{10, 0, -1.75f}, {1, 0, 0}, {150, 0, 140}, 100, 400},
    };
    for (const auto& c : cases) {
        const Route r = planner.plan(c.from, c.heading, c.to);
        ASSERT_TRUE(r.found());
        EXPECT_GE(r.length(), c.min_len);
        EXPECT_LE(r.length(), c.max_len);
        // The route is a chain of lanes joined end to start.
        for (std::size_t i = 0; i + 1 < r.spans().size(); ++i) {
            const auto& next = net.lane(r.spans()[i].lane).next;
            EXPECT_NE(std::find(next.begin(), next.end(), r.spans()[i + 1].lane), next.end());
        }
        const auto goal = net.nearest(c.to);
        EXPECT_LT((r.path().points().back() - goal.position).length(), 0.01f);
    }
}

TEST(RoutePlanner, UnreachableIslandGivesNoRoute) {
    json city = grid_city(2, 100);
    // A road of its own that no lane of the grid leads to.
    city["junctions"].push_back({{"id", "x0"}, {"pos", {500, 0}}});
    city["junctions"].push_back({{"id", "x1"}, {"pos", {600, 0}}});
    city["roads"].push_back({{"id", "island"}, {"from", "x0"}, {"to", "x1"}});
    const auto net = RoadNetwork::from_json(city);
    const RoutePlanner planner(net);
    EXPECT_FALSE(planner.plan({10, 0, -1.75f}, {1, 0, 0}, {550, 0, -1.75f}).found());
    EXPECT_TRUE(planner.plan({520, 0, -1.75f}, {1, 0, 0}, {580, 0, 1.75f}).found());
}

}  // namespace
}  // namespace fl
