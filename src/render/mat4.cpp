/*
 * Builds and applies 4x4 transforms for column vectors, so in a * b the effect of b comes first.
 * For example, perspective * look_at takes a world point to clip space, and project adds the
 * division by w. The factories start from the identity that a default Mat4 holds and overwrite
 * only what differs; perspective clears it first.
 */
#include "render/mat4.hpp"

#include <cmath>

namespace fl::render {

Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c) {
        for (int rr = 0; rr < 4; ++rr) {
            float s = 0;
            // Row rr of this matrix times column c of o. The sums go into a separate r, so m * m
            // reads unchanged operands throughout.
            for (int k = 0; k < 4; ++k) s += at(rr, k) * o.at(k, c);
            r.at(rr, c) = s;
        }
    }
    return r;
}

// Treats p as (x, y, z, 1), which adds in the translation column. The bottom row is ignored, so a
// perspective matrix needs project instead.
Vec3f Mat4::transform_point(Vec3f p) const {
    return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
            at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
            at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
}

// Leaves out column 3, so translation does not affect a direction. Scale still applies, so a unit
// vector may come back with another length.
Vec3f Mat4::transform_direction(Vec3f d) const {
    return {at(0, 0) * d.x + at(0, 1) * d.y + at(0, 2) * d.z,
            at(1, 0) * d.x + at(1, 1) * d.y + at(1, 2) * d.z,
            at(2, 0) * d.x + at(2, 1) * d.y + at(2, 2) * d.z};
}

Vec3f Mat4::project(Vec3f p) const {
    Vec3f v = transform_point(p);
    float w = at(3, 0) * p.x + at(3, 1) * p.y + at(3, 2) * p.z + at(3, 3);
    // A point level with the camera has w near 0; the small value avoids a division by zero and
    // gives very large coordinates instead.
    if (std::fabs(w) < 1e-20f) w = 1e-20f;
    return v * (1.0f / w);
}

Mat4 Mat4::transposed() const {
    Mat4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.at(i, j) = at(j, i);
    return r;
}

Mat4 Mat4::inverse() const {
    // Cofactor expansion; fine for the handful of inversions per frame.
    const auto& a = m;
    // Holds the adjugate (transposed cofactors) until the division by the determinant. Flat
    // indices are column * 4 + row, so a[4] is row 0, column 1.
    std::array<float, 16> inv{};
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] +
             a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] -
             a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] +
             a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] -
              a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] -
             a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] +
             a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] -
             a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] +
              a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] -
             a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] +
              a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] -
              a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] -
             a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Column 0 of the matrix times row 0 of the adjugate, reusing cofactors already worked out.
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    Mat4 r;
    // A matrix with no inverse, such as scale({1, 0, 1}), gives the identity rather than
    // infinities.
    if (std::fabs(det) < 1e-30f) return r;
    float inv_det = 1.0f / det;
    for (std::size_t i = 0; i < 16; ++i) r.m[i] = inv[i] * inv_det;
    return r;
}

Mat4 Mat4::translation(Vec3f t) {
    Mat4 r;
    r.at(0, 3) = t.x;
    r.at(1, 3) = t.y;
    r.at(2, 3) = t.z;
    return r;
}

Mat4 Mat4::scale(Vec3f s) {
    Mat4 r;
    r.at(0, 0) = s.x;
    r.at(1, 1) = s.y;
    r.at(2, 2) = s.z;
    return r;
}

Mat4 Mat4::look_at(Vec3f eye, Vec3f target, Vec3f up) {
    Vec3f f = (target - eye).normalized();
    Vec3f s = f.cross(up).normalized();
    // Looking along up leaves the side vector without length, so Z is used as up instead. Looking
    // straight down with up = Y, f is (0, -1, 0), s becomes (-1, 0, 0) and u becomes (0, 0, 1).
    if (s.length() < 1e-6f) s = f.cross(Vec3f{0, 0, 1}).normalized();
    Vec3f u = s.cross(f);
    Mat4 r;
    r.at(0, 0) = s.x;
    r.at(0, 1) = s.y;
    r.at(0, 2) = s.z;
    r.at(1, 0) = u.x;
    r.at(1, 1) = u.y;
    r.at(1, 2) = u.z;
    r.at(2, 0) = -f.x;
    r.at(2, 1) = -f.y;
    r.at(2, 2) = -f.z;
    // Minus the eye's position along each camera axis, so the eye itself lands on the origin.
    r.at(0, 3) = -s.dot(eye);
    r.at(1, 3) = -u.dot(eye);
    r.at(2, 3) = f.dot(eye);
    return r;
}

Mat4 Mat4::perspective(float fov_y_degrees, float aspect, float near_z, float far_z) {
    // Dividing by 360 rather than 180 halves the angle while turning it into radians: 90 degrees
    // gives tan 45 = 1, so f = 1.
    float f = 1.0f / std::tan(fov_y_degrees * 3.14159265f / 360.0f);
    Mat4 r;
    // Clears the identity's 1 at (3, 3) too, so that w comes out as exactly -z.
    r.m.fill(0);
    r.at(0, 0) = f / aspect;
    r.at(1, 1) = f;
    // With near 1 and far 3 these two are -2 and -3: z = -1 gives (2 - 3) / 1 = -1, and z = -3
    // gives (6 - 3) / 3 = 1.
    r.at(2, 2) = (far_z + near_z) / (near_z - far_z);
    r.at(2, 3) = 2 * far_z * near_z / (near_z - far_z);
    r.at(3, 2) = -1;
    return r;
}

// Scales each range to a width of 2 and shifts its middle to 0: with left 0 and right 800, x = 0
// gives -1 and x = 800 gives 1. The bottom row stays that of the identity, so w is 1. The two
// limits of a range must differ.
Mat4 Mat4::ortho(float left, float right, float bottom, float top, float near_z, float far_z) {
    Mat4 r;
    r.at(0, 0) = 2 / (right - left);
    r.at(1, 1) = 2 / (top - bottom);
    r.at(2, 2) = -2 / (far_z - near_z);
    r.at(0, 3) = -(right + left) / (right - left);
    r.at(1, 3) = -(top + bottom) / (top - bottom);
    r.at(2, 3) = -(far_z + near_z) / (far_z - near_z);
    return r;
}

}  // namespace fl::render
