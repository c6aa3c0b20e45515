/*
 * Tests the authored handling file as data and as driving. Its text is parsed into a table whose
 * tunings are compared with the built-in defaults, then driven in a bare physics rig to measure
 * how different the taxis feel. The same text also serves as the good base that gets broken one
 * edit at a time, to pin the error messages. The last test checks the table's size against the
 * number of taxis asked for.
 */
#include "vehicle/handling_table.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>

#include <nlohmann/json.hpp>

#include "vehicle/car_rig.hpp"
#include "vehicle/handling_error.hpp"

namespace fl {
namespace {

using ::testing::HasSubstr;

std::string authored_text() {
    std::ifstream in(std::string(FARELINE_SOURCE_ASSETS) + "/handling.json");
    return std::string(std::istreambuf_iterator<char>(in), {});
}

HandlingTable authored() {
    return HandlingTable::parse(authored_text(), "handling.json");
}

// What a player feels of a taxi, measured on flat ground.
struct Feel {
    float kmh_after_4s;
    float top_kmh;
    float stop_from_50_m;  // metres to a standstill from 50 km/h
    float turn_radius_m;   // full lock at 20 km/h
};

// Every measurement starts on a fresh rig, so speed, position and heading never carry over from
// one to the next. Each first runs a second without input to let the car settle on its springs.
Feel feel(const RaycastCarTuning& t) {
    Feel f{};
    {
        test::CarRig rig(t);
        rig.drive({}, 1.0f);
        // The input values are steer, throttle, brake and handbrake, in that order.
        rig.drive({0, 1, 0, false}, 4.0f);
        f.kmh_after_4s = rig.car->forward_speed() * 3.6f;
        // Full throttle simply continues from the first 4 s, so top speed is read after 24 s in
        // all.
        rig.drive({0, 1, 0, false}, 20.0f);
        f.top_kmh = rig.car->forward_speed() * 3.6f;
    }
    {
        test::CarRig rig(t);
        rig.drive({}, 1.0f);
        while (rig.car->forward_speed() * 3.6f < 50) rig.drive({0, 1, 0, false}, 0.02f);
        // With no steering the car runs along +z, so the difference in z is the braking distance.
        const float z0 = rig.position().z();
        // Stops just above standstill because a brake held on a stationary car backs it up, which
        // would shorten the distance. The 500 steps cap the wait at 10 s.
        for (int i = 0; i < 500 && rig.car->forward_speed() > 0.3f; ++i)
            rig.drive({0, 0, 1, false}, 0.02f);
        f.stop_from_50_m = rig.position().z() - z0;
    }
    {
        test::CarRig rig(t);
        rig.drive({}, 1.0f);
        while (rig.car->forward_speed() * 3.6f < 20) rig.drive({0, 0.6f, 0, false}, 0.02f);
        // Half a circle at a held speed: the distance across is the turning circle.
        float min_x = 0, max_x = 0;
        // 400 steps are 8 s, about 44 m at 20 km/h, enough for half a circle of up to roughly 14 m
        // radius. A shorter arc would not span the full width.
        for (int i = 0; i < 400; ++i) {
            const float kmh = rig.car->forward_speed() * 3.6f;
            // Half throttle below 20 km/h and coasting above it hold the speed near 20, so taxis
            // are compared at the same pace whatever their engine force.
            rig.drive({1, kmh < 20 ? 0.5f : 0.0f, 0, false}, 0.02f);
            min_x = std::min(min_x, rig.position().x());
            max_x = std::max(max_x, rig.position().x());
        }
        // The extremes in x span the circle's diameter, hence the half.
        f.turn_radius_m = (max_x - min_x) * 0.5f;
    }
    return f;
}

TEST(HandlingTable, TaxiZeroKeepsTheTuningTheBotsDroveWith) {
    const HandlingTable table = authored();
    ASSERT_EQ(table.size(), 4u);
    // A default-constructed tuning is the reference, so changing a default without changing taxi 0
    // in the file, or the reverse, fails here. The comparisons are exact, with no tolerance.
    const RaycastCarTuning today, t = table.tuning(0);
    EXPECT_EQ(t.mass, today.mass);
    EXPECT_EQ(t.engine_force, today.engine_force);
    EXPECT_EQ(t.brake_decel, today.brake_decel);
    EXPECT_EQ(t.friction_slip, today.friction_slip);
    EXPECT_EQ(t.top_speed, today.top_speed);
    EXPECT_EQ(t.max_steer, today.max_steer);
    EXPECT_EQ(t.steer_falloff, today.steer_falloff);
}

// Every pair of taxis differs by a fifth or more in at least one thing the player feels.
TEST(HandlingTable, TheFourTaxisDriveNoticeablyDifferently) {
    const HandlingTable table = authored();
    std::vector<Feel> feels;
    for (std::size_t i = 0; i < table.size(); ++i) feels.push_back(feel(table.tuning(i)));
    for (std::size_t i = 0; i < feels.size(); ++i) {
        const Feel& f = feels[i];
        SCOPED_TRACE(i);
        EXPECT_GT(f.kmh_after_4s, 25.0f) << "every taxi pulls away briskly";
        EXPECT_GT(f.top_kmh, 55.0f);
        EXPECT_LT(f.stop_from_50_m, 25.0f) << "and stops within a city block";
        // Comparing only with earlier taxis visits each pair once: four taxis give six pairs.
        for (std::size_t j = 0; j < i; ++j) {
            const Feel& g = feels[j];
            // The gap is relative to the earlier taxi's value and must exceed a fifth of it: 50
            // against 40 counts as apart (10 > 8), while 44 against 40 does not (4 < 8).
            const auto apart = [](float a, float b) { return std::fabs(a - b) > 0.2f * b; };
            EXPECT_TRUE(apart(f.kmh_after_4s, g.kmh_after_4s) || apart(f.top_kmh, g.top_kmh) ||
                        apart(f.stop_from_50_m, g.stop_from_50_m) ||
                        apart(f.turn_radius_m, g.turn_radius_m))
                << "taxis " << j << " and " << i << " feel alike";
        }
    }
}

// A bad value stops start-up with one line naming the file, the taxi and the field.
TEST(HandlingTable, BadTablesNameFileTaxiAndField) {
    using Edit = std::function<void(nlohmann::json&)>;
    const struct {
        Edit edit;
        const char* message;
    } cases[] = {
        {[](auto& j) { j["2"]["grip"] = 0; },
         "handling.json: taxi 2: grip: must lie between 0.5 and 5 (got 0)"},
        {[](auto& j) { j["1"]["mass"] = -1400; }, "taxi 1: mass: must lie between"},
        {[](auto& j) { j["3"]["topSpeed"] = "fast"; }, "taxi 3: topSpeed: expected a number"},
        {[](auto& j) { j["0"].erase("brakeForce"); }, "taxi 0: missing field \"brakeForce\""},
        {[](auto& j) { j["0"]["steer"] = 0.6; }, "taxi 0: unknown field \"steer\""},
        {[](auto& j) { j["1"] = 5; }, "taxi 1: expected an object"},
        {[](auto& j) { j["first"] = j["0"]; }, "\"first\": not a taxi position"},
        {[](auto& j) { j["01"] = j["0"]; }, "\"01\": not a taxi position"},
        {[](auto& j) { j.erase("2"); }, "taxi 2: missing"},
        {[](auto& j) { j = nlohmann::json::array(); }, "expected an object keyed by taxi position"},
        {[](auto& j) { j = nlohmann::json::object(); }, "no taxi has handling"},
    };
    // Parsed once and copied for each case, so an edit never leaks into the next and the rest of
    // the table stays valid.
    const auto base = nlohmann::json::parse(authored_text());
    for (const auto& c : cases) {
        auto j = base;
        c.edit(j);
        SCOPED_TRACE(j.dump());
        try {
            HandlingTable::parse(j.dump(), "handling.json");
            ADD_FAILURE() << "accepted";
        } catch (const HandlingError& e) {
            // Only a part of the message is matched; the file prefix and the single line are
            // checked separately for every case.
            EXPECT_THAT(e.what(), HasSubstr(c.message));
            EXPECT_THAT(e.what(), ::testing::StartsWith("handling.json: "));
            EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos);
        }
    }
    // These two go in as raw text because an edited document always dumps as well-formed JSON. One
    // number overflows a double and the other text is cut short; both must surface as
    // HandlingError, not as the JSON library's own exception.
    EXPECT_THROW(HandlingTable::parse("{\"0\": {\"mass\": 1e999}}", "handling.json"),
                 HandlingError);
    EXPECT_THROW(HandlingTable::parse("{\"0\": ", "handling.json"), HandlingError);
}

// Positions count from 0, so four entries cover taxis 0 to 3. Asking for five reports the first
// gap, 4; asking for three reports the surplus entry, 3.
TEST(HandlingTable, MustCoverExactlyTheCataloguesTaxis) {
    const HandlingTable table = authored();
    EXPECT_NO_THROW(table.require_taxis(4));
    EXPECT_THAT([&] { table.require_taxis(5); },
                ::testing::ThrowsMessage<HandlingError>(HasSubstr("taxi 4: missing")));
    EXPECT_THAT([&] { table.require_taxis(3); },
                ::testing::ThrowsMessage<HandlingError>(HasSubstr("taxi 3: the catalogue has no")));
}

}  // namespace
}  // namespace fl
