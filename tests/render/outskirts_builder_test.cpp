#include "render/outskirts_builder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/outskirts.hpp"
#include "render/texture_library.hpp"

namespace fl::render {
namespace {

struct City {
    const char* name;
    Vec2 streets_min, streets_max, ground_min, ground_max;
};

// The game's own city, and a long narrow one whose ground does not divide into whole cells.
const City kCities[] = {
    {"square", {0, 0}, {520, 520}, {-200, -200}, {720, 720}},
    {"narrow", {0, 0}, {390, 130}, {-157, -217}, {547, 347}},
};

std::vector<OutskirtsBuilder::Layer> build(const City& c) {
    Outskirts o;
    o.streets_min = c.streets_min;
    o.streets_max = c.streets_max;
    o.ground_min = c.ground_min;
    o.ground_max = c.ground_max;
    o.open_band = 100;
    return OutskirtsBuilder::build(o);
}

float outside(const City& c, float x, float z) {
    return std::max(std::max(c.streets_min.x - x, x - c.streets_max.x),
                    std::max(c.streets_min.y - z, z - c.streets_max.y));
}

bool covers(const MeshData& m, float x, float z) {
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const auto& a = m.vertices[m.indices[i]];
        const auto& b = m.vertices[m.indices[i + 1]];
        const auto& c = m.vertices[m.indices[i + 2]];
        auto side = [&](const MeshData::Vertex& p, const MeshData::Vertex& q) {
            return (q.px - p.px) * (z - p.pz) - (q.pz - p.pz) * (x - p.px);
        };
        const float d0 = side(a, b), d1 = side(b, c), d2 = side(c, a);
        const bool neg = d0 < 0 || d1 < 0 || d2<0, pos = d0> 0 || d1 > 0 || d2 > 0;
        if (!(neg && pos)) return true;
    }
    return false;
}

// A car may leave the streets by the open band's width; nothing of the outskirts may stand
// there, since none of it has a collider.
TEST(OutskirtsBuilderTest, NothingStandsWithinTheOpenBand) {
    for (const City& c : kCities) {
        const auto layers = build(c);
        std::size_t vertices = 0;
        for (const auto& layer : layers) {
            for (const auto& v : layer.mesh.vertices) {
                ASSERT_GE(outside(c, v.px, v.pz), 100 - 0.01f)
                    << c.name << " '" << layer.texture << "' at " << v.px << ", " << v.pz;
            }
            vertices += layer.mesh.vertices.size();
        }
        EXPECT_GT(vertices, 1000u) << c.name;
    }
}

// Beyond the city's ground the outskirts' ground or water goes on past the cameras' far
// plane in every direction, meeting the city's ground with no gap.
TEST(OutskirtsBuilderTest, GroundMeetsTheCityAndReachesTheHorizon) {
    for (const City& c : kCities) {
        const auto layers = build(c);
        auto ground_at = [&](float x, float z) {
            for (const auto& layer : layers) {
                if (layer.texture == "grass" || layer.texture == "water" ||
                    layer.texture == "asphalt") {
                    if (covers(layer.mesh, x, z)) return true;
                }
            }
            return false;
        };
        const Vec2 mid = (c.streets_min + c.streets_max) * 0.5f;
        for (int k = 0; k < 16; ++k) {
            const float a = static_cast<float>(k) * 3.14159265f / 8;
            const float x = mid.x + 1050 * std::cos(a), z = mid.y + 1050 * std::sin(a);
            EXPECT_TRUE(ground_at(x, z)) << c.name << " toward " << k * 22.5f << " degrees";
        }
        // Just outside the city's ground, along each edge and at the corners.
        const Vec2 lo = c.ground_min, hi = c.ground_max;
        for (float t : {0.0f, 0.37f, 0.5f, 0.99f, 1.0f}) {
            const float x = lo.x + (hi.x - lo.x) * t, z = lo.y + (hi.y - lo.y) * t;
            EXPECT_TRUE(ground_at(x, lo.y - 0.5f)) << c.name << " low z, t " << t;
            EXPECT_TRUE(ground_at(x, hi.y + 0.5f)) << c.name << " high z, t " << t;
            EXPECT_TRUE(ground_at(lo.x - 0.5f, z)) << c.name << " low x, t " << t;
            EXPECT_TRUE(ground_at(hi.x + 0.5f, z)) << c.name << " high x, t " << t;
        }
    }
}

// Every look is a texture the window can paint (an unknown name would draw plain white),
// and the streets differ: several facades stand in the outer blocks.
TEST(OutskirtsBuilderTest, LayersUsePaintableTexturesAndSeveralFacades) {
    const auto layers = build(kCities[0]);
    int facades = 0;
    for (const auto& layer : layers) {
        if (layer.texture.empty()) continue;
        int size = 0;
        TextureLibrary::Mapping mapping{};
        float tile = 0;
        bool alpha = false;
        EXPECT_FALSE(
            TextureLibrary::paint_material(layer.texture, size, mapping, tile, alpha).empty())
            << layer.texture;
        if (layer.texture == "building" || layer.texture.rfind("facade_", 0) == 0) ++facades;
    }
    EXPECT_GE(facades, 4);
}

}  // namespace
}  // namespace fl::render
