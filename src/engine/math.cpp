/*
 * Does the longer quaternion and matrix work: building rotations, reading angles back, blending,
 * and making, combining and inverting transforms. Matrices are column-major, so element (row, col)
 * sits at m[col * 4 + row] and a translation at 12 to 14. A new Mat4 starts as the identity, and
 * several builders set only the entries that differ from it. The functions keep no shared state,
 * and degenerate input mostly falls back to an identity or a substitute axis.
 */
#include "engine/math.hpp"

namespace fl {

Quat Quat::look_rotation(Vec3 dir, Vec3 up) {
    Vec3 f = dir.normalized();
    if (f.length() < 1e-6f) return identity();
    Vec3 r = up.cross(f);
    // With dir parallel to up the cross product vanishes and gives no sideways axis, so the x axis
    // stands in. Looking straight up then gives r = (1, 0, 0) and u = (0, 0, -1).
    if (r.length() < 1e-6f) r = Vec3::right();
    r = r.normalized();
    Vec3 u = f.cross(r);
    // Rotation matrix with columns r, u, f.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float tr = m00 + m11 + m22;
    Quat q;
    // Each branch divides by four times one quaternion component, picked so that it is not near
    // zero. For dir = (0, 0, -1) the diagonal is -1, 1, -1 and the trace -1, so the m11 branch
    // runs: s = 4 and q = (0, 1, 0, 0), a half turn about y.
    if (tr > 0) {
        float s = std::sqrt(tr + 1.0f) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}

Vec3 Quat::euler_angles() const {
    // Inverse of euler(): q = Ry * Rx * Rz.
    float sinx = 2 * (w * x - y * z);
    // Rounding can push the value just past 1, where asin would return NaN.
    sinx = std::clamp(sinx, -1.0f, 1.0f);
    float ex = std::asin(sinx);
    float ey, ez;
    if (std::fabs(sinx) < 0.9999f) {
        ey = std::atan2(2 * (x * z + w * y), 1 - 2 * (x * x + y * y));
        ez = std::atan2(2 * (x * y + w * z), 1 - 2 * (x * x + z * z));
    } else {
        // Near a pitch of 90 degrees up or down, yaw and roll turn about the same axis and cannot
        // be told apart, so roll is set to 0 and yaw takes the whole turn.
        ey = std::atan2(-2 * (x * z - w * y), 1 - 2 * (y * y + z * z));
        ez = 0;
    }
    auto wrap = [](float d) {
        // fmod keeps the sign of its input, so -90 stays -90 here and becomes 270 below.
        d = std::fmod(d, 360.0f);
        return d < 0 ? d + 360.0f : d;
    };
    return {wrap(ex * kRad2Deg), wrap(ey * kRad2Deg), wrap(ez * kRad2Deg)};
}

Quat slerp(Quat a, Quat b, float t) {
    float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // q and -q are the same rotation; flipping one takes the shorter way round.
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // For rotations less than about 3.6 degrees apart sin(th) gets close to zero, so a straight
    // blend, normalised again, replaces the division by it.
    if (d > 0.9995f) {
        return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                    a.w + (b.w - a.w) * t}
            .normalized();
    }
    float th = std::acos(d);
    float s = std::sin(th);
    float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

// Scales first, then rotates, then moves. Each of the first three columns is a rotated axis times
// its own scale factor; q must have unit length, or the result is skewed in size.
Mat4 Mat4::trs(Vec3 t, Quat q, Vec3 s) {
    Mat4 r;
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    r.m[0] = (1 - 2 * (yy + zz)) * s.x;
    r.m[1] = (2 * (xy + wz)) * s.x;
    r.m[2] = (2 * (xz - wy)) * s.x;
    r.m[3] = 0;
    r.m[4] = (2 * (xy - wz)) * s.y;
    r.m[5] = (1 - 2 * (xx + zz)) * s.y;
    r.m[6] = (2 * (yz + wx)) * s.y;
    r.m[7] = 0;
    r.m[8] = (2 * (xz + wy)) * s.z;
    r.m[9] = (2 * (yz - wx)) * s.z;
    r.m[10] = (1 - 2 * (xx + yy)) * s.z;
    r.m[11] = 0;
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    r.m[15] = 1;
    return r;
}

Mat4 Mat4::perspective(float fov_y_deg, float aspect, float n, float f) {
    Mat4 r;
    float t = 1.0f / std::tan(fov_y_deg * kDeg2Rad * 0.5f);
    // Clears the identity's diagonal: a 1 left in m[15] would be added to w.
    r.m.fill(0);
    r.m[0] = t / aspect;
    r.m[5] = t;
    r.m[10] = (f + n) / (n - f);
    // Copies -z into w, so the later divide shrinks distant points. With n = 1 and f = 3, m[10] is
    // -2 and m[14] is -3: z = -1 gives -1 / 1 = -1, and z = -3 gives 3 / 3 = 1.
    r.m[11] = -1;
    r.m[14] = 2 * f * n / (n - f);
    return r;
}

Mat4 Mat4::ortho(float l, float r_, float b, float t, float n, float f) {
    Mat4 r;
    // Maps l..r to -1..1: for 0..800 the factor is 0.0025 and the offset -1, so 800 lands on 1. w
    // stays 1.
    r.m[0] = 2 / (r_ - l);
    r.m[5] = 2 / (t - b);
    r.m[10] = -2 / (f - n);
    r.m[12] = -(r_ + l) / (r_ - l);
    r.m[13] = -(t + b) / (t - b);
    r.m[14] = -(f + n) / (f - n);
    return r;
}

// View matrix for a camera at eye looking at target (right-handed GL view space).
Mat4 Mat4::look_at(Vec3 eye, Vec3 target, Vec3 up) {
    Vec3 f = (target - eye).normalized();
    Vec3 s = f.cross(up).normalized();
    if (s.length() < 1e-6f) s = f.cross(Vec3::forward()).normalized();  // looking along up
    Vec3 u = s.cross(f);
    Mat4 r;
    // The rows are the camera's right, up and backward axes. The last column is the eye measured
    // along them and negated, which brings the eye to the origin.
    r.m[0] = s.x;
    r.m[4] = s.y;
    r.m[8] = s.z;
    r.m[1] = u.x;
    r.m[5] = u.y;
    r.m[9] = u.z;
    r.m[2] = -f.x;
    r.m[6] = -f.y;
    r.m[10] = -f.z;
    r.m[12] = -s.dot(eye);
    r.m[13] = -u.dot(eye);
    r.m[14] = f.dot(eye);
    return r;
}

// The product applies o first and then this matrix, so the order of the factors matters.
Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int rr = 0; rr < 4; ++rr) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += m[k * 4 + rr] * o.m[c * 4 + k];
            r.m[c * 4 + rr] = s;
        }
    return r;
}

// Takes w as 1 and ignores the bottom row, which suits moves, turns and scales; a perspective
// matrix needs project().
Vec3 Mat4::transform_point(Vec3 p) const {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
            m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

// Leaves out the translation but keeps the scale, so a unit vector may come back with another
// length.
Vec3 Mat4::transform_direction(Vec3 v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

Mat4 Mat4::translation(Vec3 t) {
    Mat4 r;
    r.at(0, 3) = t.x;
    r.at(1, 3) = t.y;
    r.at(2, 3) = t.z;
    return r;
}

Mat4 Mat4::scale(Vec3 s) {
    Mat4 r;
    r.at(0, 0) = s.x;
    r.at(1, 1) = s.y;
    r.at(2, 2) = s.z;
    return r;
}

Vec3 Mat4::project(Vec3 p) const {
    Vec3 v = transform_point(p);
    float w = at(3, 0) * p.x + at(3, 1) * p.y + at(3, 2) * p.z + at(3, 3);
    // Avoids dividing by zero for a point with no finite projection; the result is then huge.
    if (std::fabs(w) < 1e-20f) w = 1e-20f;
    return v * (1.0f / w);
}

Mat4 Mat4::transposed() const {
    Mat4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.at(i, j) = at(j, i);
    return r;
}

// Expands along the first row; a scale of (-1, 1, 1) gives -1.
float Mat4::determinant3() const {
    return at(0, 0) * (at(1, 1) * at(2, 2) - at(1, 2) * at(2, 1)) -
           at(0, 1) * (at(1, 0) * at(2, 2) - at(1, 2) * at(2, 0)) +
           at(0, 2) * (at(1, 0) * at(2, 1) - at(1, 1) * at(2, 0));
}

Mat4 Mat4::inverse() const {
    const float* a = m.data();
    Mat4 r;
    float* inv = r.m.data();
    // Fills in the adjugate: each entry is a signed 3x3 determinant of the source, already
    // transposed. Dividing by the full determinant below turns it into the inverse.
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
    // Reuses four of those entries as cofactors, so the determinant costs only four more products.
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    // A matrix that cannot be inverted, such as one with a zero scale on an axis, yields the
    // identity, which callers cannot tell from a real result.
    if (std::fabs(det) < 1e-30f) return identity();
    for (float& v : r.m) v /= det;
    return r;
}

}  // namespace fl
