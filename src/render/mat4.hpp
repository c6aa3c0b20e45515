#pragma once

#include <array>

#include "render/vec3f.hpp"

namespace fl::render {

/// Column-major 4x4 matrix, laid out the way glUniformMatrix4fv expects.
struct Mat4 {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    float& at(int row, int col) { return m[static_cast<std::size_t>(col * 4 + row)]; }
    float at(int row, int col) const { return m[static_cast<std::size_t>(col * 4 + row)]; }
    const float* data() const { return m.data(); }

    Mat4 operator*(const Mat4& o) const;
    Vec3f transform_point(Vec3f p) const;
    Vec3f transform_direction(Vec3f d) const;
    /// Applies the full projective transform: returns x/w, y/w, z/w.
    Vec3f project(Vec3f p) const;
    Mat4 inverse() const;
    Mat4 transposed() const;

    static Mat4 identity() { return {}; }
    static Mat4 translation(Vec3f t);
    static Mat4 scale(Vec3f s);
    /// Right-handed view looking from `eye` at `target` (camera looks down -Z).
    static Mat4 look_at(Vec3f eye, Vec3f target, Vec3f up);
    /// OpenGL clip space (z in -1..1); `fov_y` in degrees.
    static Mat4 perspective(float fov_y_degrees, float aspect, float near_z, float far_z);
    static Mat4 ortho(float left, float right, float bottom, float top, float near_z, float far_z);
};

}  // namespace fl::render
