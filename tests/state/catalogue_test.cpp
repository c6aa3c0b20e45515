/*
 * Guards the vehicle catalogue in three ways: the authored asset must keep the shape and prices
 * the game starts from, the shared instance must be one object until it is forgotten, and a broken
 * asset must be refused with a message that leads to the fault. The refusal cases start from the
 * authored text and change one thing each, so a message can only come from that change. Tests that
 * touch the shared instance reset it before and after, since it outlives a single test.
 */
#include "state/catalogue.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <tuple>

#include <nlohmann/json.hpp>

#include "state/catalogue_error.hpp"
#include "state/catalogue_fixture.hpp"

namespace fl {
namespace {

using ::testing::HasSubstr;

TEST(Catalogue, AuthoredAssetHoldsFourTaxisWithTaxiZeroOwned) {
    const auto data = test::authored_catalogue();
    ASSERT_EQ(data->cars.size(), 4u);
    EXPECT_EQ(data->currentVehicle, 0);
    for (std::size_t i = 0; i < data->cars.size(); ++i) {
        SCOPED_TRACE(i);
        const Car& car = data->cars[i];
        EXPECT_EQ(car.purchased, i == 0) << "only the first taxi is owned";
        EXPECT_EQ(car.colors.size(), 5u);
        EXPECT_EQ(car.decals.size(), 3u);
        EXPECT_EQ(car.rims.size(), 4u);
        EXPECT_EQ(car.roofBoards.size(), 4u);
        EXPECT_TRUE(car.decals[0].texture.empty()) << "decal 0 is no decal";
        // Each taxi comes with its entry-0 parts fitted and free; everything else is for sale.
        EXPECT_EQ(std::tie(car.colorId, car.decalId, car.rimId, car.signId),
                  std::tuple(0, 0, 0, 0));
        EXPECT_TRUE(car.colors[0].purchased && car.decals[0].purchased && car.rims[0].purchased &&
                    car.roofBoards[0].purchased);
        // Stops at 3 because decals, the shortest list, has three entries; colours, rims and roof
        // boards beyond index 2 are not looked at here.
        for (std::size_t k = 1; k < 3; ++k) {
            EXPECT_FALSE(car.colors[k].purchased || car.decals[k].purchased ||
                         car.rims[k].purchased || car.roofBoards[k].purchased);
            EXPECT_GT(car.decals[k].price, 0);
            EXPECT_EQ(car.decals[k].price, std::floor(car.decals[k].price)) << "whole cash";
        }
        // Prices must rise strictly from one taxi to the next; taxi 0 has no neighbour before it
        // to compare with.
        if (i > 0) {
            EXPECT_GT(car.price, data->cars[i - 1].price);
        }
    }
}

TEST(Catalogue, SharedInstanceIsOneObjectForEveryHolder) {
    // Drops whatever an earlier test in this process left behind, so the first call below has to
    // load.
    Catalogue::set_shared(nullptr);
    const auto a = Catalogue::shared(test::assets_dir());
    const auto b = Catalogue::shared(test::assets_dir());
    EXPECT_EQ(a.get(), b.get());
    a->currentVehicle = 2;
    EXPECT_EQ(b->currentVehicle, 2);
    Catalogue::set_shared(nullptr);
    // The pointer a still holds the old object, so its address cannot be reused and a different
    // address proves a real reload.
    EXPECT_NE(Catalogue::shared(test::assets_dir()).get(), a.get()) << "forgotten, then reloaded";
    Catalogue::set_shared(nullptr);
}

// A broken asset fails start-up with the file and the exact place named.
TEST(Catalogue, MalformedAssetNamesFileAndProblem) {
    const std::string authored = [] {
        std::ifstream in(test::assets_dir() + "/vehicle_catalogue.json");
        // The empty braces are a default-made iterator, which marks the end of the stream, so the
        // whole file is read.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    using Edit = std::function<void(nlohmann::json&)>;
    // Each message gives the path to the bad value, with list positions counted from 0. A position
    // equal to the list's length is already out of range: rimId 4 fails in a list of 4, whose last
    // entry is 3.
    const struct {
        Edit edit;
        const char* message;
    } cases[] = {
        {[](auto& j) { j["cars"][1].erase("price"); }, "cars[1]: missing field \"price\""},
        {[](auto& j) { j["cars"][2]["colors"][3]["colorPrice"] = "cheap"; },
         "cars[2].colors[3].colorPrice: expected a number"},
        {[](auto& j) { j["cars"][0]["rimId"] = 4; },
         "cars[0].rimId: 4 is not a position in its list of 4"},
        {[](auto& j) { j["currentVehicle"] = 4; }, "currentVehicle: 4 is not a position"},
        {[](auto& j) { j["cars"][3]["decals"].erase(2); },
         "cars[3].decals: has 2 entries, taxi 0 has 3"},
        {[](auto& j) {
             // Three numbers where four are needed: alpha is left out.
             j["cars"][0]["colors"][0]["color"] = {1, 0, 0};
         },
         "cars[0].colors[0].color: expected [red, green, blue, alpha]"},
        {[](auto& j) { j["cars"][1]["roofBoards"][0]["equipped"] = true; },
         "cars[1].roofBoards[0]: unknown field \"equipped\""},
        {[](auto& j) { j["cars"][0]["id"] = 1.5; }, "cars[0].id: expected a whole number"},
        {[](auto& j) { j["cars"] = nlohmann::json::array(); },
         "cars: the catalogue needs at least one taxi"},
    };
    for (const auto& c : cases) {
        // Parsed anew for each case, so one edit never carries over into the next.
        auto j = nlohmann::json::parse(authored);
        c.edit(j);
        try {
            Catalogue::parse(j.dump(), "vehicle_catalogue.json");
            // Reached only if parse did not throw; without it a wrongly accepted asset would pass
            // unnoticed.
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const CatalogueError& e) {
            EXPECT_THAT(e.what(), HasSubstr(std::string("vehicle_catalogue.json: ") + c.message));
        }
    }
    EXPECT_THROW(Catalogue::parse("{\"cars\": [", "x.json"), CatalogueError);
    // Well-formed JSON, but the number is too large for a double. The JSON library reports that
    // with a different exception type from a syntax error, and both must come out as
    // CatalogueError.
    EXPECT_THROW(Catalogue::parse("{\"cars\": [8e8880]}", "x.json"), CatalogueError);
    try {
        Catalogue::load_file("no/such/folder/vehicle_catalogue.json");
        ADD_FAILURE();
    } catch (const CatalogueError& e) {
        EXPECT_THAT(e.what(), HasSubstr("no/such/folder/vehicle_catalogue.json: cannot open"));
    }
}

}  // namespace
}  // namespace fl
