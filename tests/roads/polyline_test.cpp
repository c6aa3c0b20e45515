#include "roads/polyline.hpp"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace fl
