/*
 * Supplies the renderer's basic vector operations, each returning a new value and leaving its
 * operands alone.
 */
#pragma once

#include <cmath>

namespace fl::render {

/// Plain float triple for the renderer's own maths (GPU side, column vectors).
struct Vec3f {
    float x = 0, y = 0, z = 0;

    constexpr Vec3f operator+(Vec3f o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3f operator-(Vec3f o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3f operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3f operator-() const { return {-x, -y, -z}; }
    constexpr float dot(Vec3f o) const { return x * o.x + y * o.y + z * o.z; }
    // Order matters: x cross y gives (0, 0, 1), y cross x gives (0, 0, -1).
    constexpr Vec3f cross(Vec3f o) const {
        return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
    }
    float length() const { return std::sqrt(dot(*this)); }
    Vec3f normalized() const {
        float l = length();
        // Near-zero lengths yield the zero vector instead of a huge or undefined quotient.
        return l > 1e-20f ? *this * (1.0f / l) : Vec3f{0, 0, 0};
    }
};

}  // namespace fl::render
