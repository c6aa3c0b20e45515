#include "roads/polyline.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace fl {
namespace {

// Closest points limited to a stretch of an L-shaped line: 10 m east, then 10 m north.
TEST(Polyline, ProjectKeepsToTheStretchAsked) {
    const Polyline line({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}});
    const btVector3 p(5, 0, 5);  // as near the first leg as the second
    struct Case {
        float s_min, s_max;
        float s;
        btVector3 point;
    } cases[] = {
        {0, 20, 5, {5, 0, 0}},      // a tie goes to the earlier leg
        {12, 20, 15, {10, 0, 5}},   // the first leg lies before the stretch
        {12, 13, 13, {10, 0, 3}},   // the end of a short stretch within one leg
        {0, 3, 3, {3, 0, 0}},       // the second leg lies after it
        {8, 11, 8, {8, 0, 0}},      // a stretch over the corner
        {30, 40, 20, {10, 0, 10}},  // past the end: the end
    };
    for (const Case& c : cases) {
        const auto got = line.project(p, c.s_min, c.s_max);
        EXPECT_FLOAT_EQ(got.s, c.s) << c.s_min << ".." << c.s_max;
        EXPECT_FLOAT_EQ(got.point.distance(c.point), 0) << c.s_min << ".." << c.s_max;
        EXPECT_FLOAT_EQ(got.distance, p.distance(c.point)) << c.s_min << ".." << c.s_max;
    }
}

// A hint only saves the search: the point is bit for bit the one found without it, from
// any hint, right, next door, far off or past the end, at corners and both ends too.
TEST(Polyline, PointWithAHintIsThePointWithout) {
    const Polyline line({{0, 0, 0}, {3, 0, 0}, {3, 0, 0.5f}, {7, 1, 4}, {7, 1, 9}, {2, 0, 9}});
    const float corners = 3.0f + 0.5f + std::sqrt(33.0f);
    for (float s : {-1.0f, 0.0f, 0.001f, 2.9999f, 3.0f, 3.2f, 3.5f, corners, 11.7f,
                    line.length() - 1e-3f, line.length(), line.length() + 2.0f}) {
        const btVector3 want = line.point_at(s);
        for (std::size_t hint : {0u, 1u, 2u, 3u, 4u, 5u, 9u}) {
            std::size_t h = hint;
            const btVector3 got = line.point_at(s, h);
            EXPECT_TRUE(got.x() == want.x() && got.y() == want.y() && got.z() == want.z())
                << "s " << s << " hint " << hint;
        }
    }
}

}  // namespace
}  // namespace fl
