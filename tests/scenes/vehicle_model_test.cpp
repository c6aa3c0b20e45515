// The car models as numbers: every shape of the table makes meshes a renderer can take, the
// wheels turn inside their arches, and the cars stay inside the footprint they drive with.
#include "scenes/vehicle_model.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/game_object.hpp"
#include "support/test_runtime.hpp"
#include "vehicle/raycast_car.hpp"

namespace fl {
namespace {

std::vector<const VehicleModel::Shape*> every_shape() {
    std::vector<const VehicleModel::Shape*> out;
    for (int i = 0; i < 4; ++i) out.push_back(&VehicleModel::taxi(i));
    for (int i = 0; i < VehicleModel::traffic_types(); ++i)
        out.push_back(&VehicleModel::traffic(i));
    out.push_back(&VehicleModel::bus());
    return out;
}

void expect_well_formed(const Mesh& m, const char* what) {
    ASSERT_FALSE(m.indices.empty()) << what;
    ASSERT_EQ(m.indices.size() % 3, 0u) << what;
    ASSERT_EQ(m.normals.size(), m.positions.size()) << what;
    for (auto i : m.indices) {
        ASSERT_LT(i, m.positions.size()) << what;
    }
    for (const Vec3& n : m.normals) {
        ASSERT_NEAR(n.length(), 1.0f, 1e-3f) << what << ": a normal the shader cannot light";
    }
    for (std::size_t per : {m.colors.size(), m.own_color.size(), m.glow.size()}) {
        if (per != 0) {
            EXPECT_EQ(per, m.positions.size()) << what;
        }
    }
}

// A solid mesh is drawn from outside only, its back faces left out: every face must wind
// counter-clockwise seen from the side its normals light, or it shows as a hole.
int faces_wound_against_their_normals(const Mesh& m) {
    int against = 0;
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const Vec3 &a = m.positions[m.indices[i]], &b = m.positions[m.indices[i + 1]],
                   &c = m.positions[m.indices[i + 2]];
        const Vec3 n =
            m.normals[m.indices[i]] + m.normals[m.indices[i + 1]] + m.normals[m.indices[i + 2]];
        const Vec3 face = (b - a).cross(c - a);
        if (face.length() > 1e-9f && face.dot(n) < 0) ++against;
    }
    return against;
}

// The trim lying flat on the body's sides (the arch lips) faces away from the car on both
// sides: built for one side and copied to the other, it would face into the car, and with the
// back faces left out it would not show.
TEST(VehicleModel, TrimOnBothSidesFacesOut) {
    for (const VehicleModel::Shape* s : every_shape()) {
        const MeshPtr m = VehicleModel::detail(*s);
        const float side = s->width * 0.5f + 0.004f;
        int out = 0, in = 0;
        for (std::size_t i = 0; i + 2 < m->indices.size(); i += 3) {
            const Vec3 &a = m->positions[m->indices[i]], &b = m->positions[m->indices[i + 1]],
                       &c = m->positions[m->indices[i + 2]];
            if (std::fabs(std::fabs(a.x) - side) > 1e-3f || std::fabs(b.x - a.x) > 1e-3f ||
                std::fabs(c.x - a.x) > 1e-3f)
                continue;
            ((b - a).cross(c - a).x * a.x > 0 ? out : in) += 1;
        }
        EXPECT_GT(out, 0) << s->name;
        EXPECT_EQ(in, 0) << s->name << ": faces into the car";
    }
}

TEST(VehicleModel, EveryShapeMakesMeshesWithinItsOwnOutline) {
    for (const VehicleModel::Shape* s : every_shape()) {
        SCOPED_TRACE(s->name);
        for (const MeshPtr& m : {VehicleModel::body(*s), VehicleModel::detail(*s),
                                 VehicleModel::whole(*s), VehicleModel::brake(*s)}) {
            expect_well_formed(*m, m->name.c_str());
            EXPECT_TRUE(m->solid) << m->name;
            EXPECT_EQ(faces_wound_against_their_normals(*m), 0) << m->name;
            for (const Vec3& p : m->positions) {
                // Mirrors and bumpers stand proud by a few centimetres, no more.
                EXPECT_LE(std::fabs(p.x), s->width * 0.5f + 0.16f) << m->name;
                EXPECT_LE(p.z, s->front + 0.07f) << m->name;
                EXPECT_GE(p.z, s->rear - 0.07f) << m->name;
                EXPECT_GE(p.y, 0.0f) << m->name;
                EXPECT_LE(p.y, s->roof + 0.05f) << m->name;
            }
        }
        // The one-mesh look is the body and the detail together.
        EXPECT_EQ(
            VehicleModel::whole(*s)->positions.size(),
            VehicleModel::body(*s)->positions.size() + VehicleModel::detail(*s)->positions.size());
    }
}

// From afar a car keeps its outline and its colours in a fraction of the triangles: the far
// meshes sit within the near ones' bounds and fill them to within a few centimetres.
TEST(VehicleModel, FarVersionsKeepTheOutlineInFewerTriangles) {
    test::TestRuntime t;
    Runtime& rt = *t.rt;
    std::vector<const VehicleModel::Shape*> shapes;
    for (int i = 0; i < VehicleModel::traffic_types(); ++i)
        shapes.push_back(&VehicleModel::traffic(i));
    shapes.push_back(&VehicleModel::bus());
    for (const VehicleModel::Shape* s : shapes) {
        SCOPED_TRACE(s->name);
        GameObject* car = rt.create("Car");
        VehicleModel::dress(rt, car, *s, 0, nullptr, nullptr,
                            {.one_mesh = true, .far_versions = true});
        for (const MeshPtr& near :
             {VehicleModel::whole(*s), VehicleModel::tyre(), VehicleModel::rim()}) {
            ASSERT_TRUE(near->far) << near->name;
            const Mesh& far = *near->far;
            expect_well_formed(far, far.name.c_str());
            EXPECT_EQ(near->far_distance, VehicleModel::kFarDistance);
            const bool body = near == VehicleModel::whole(*s);
            // A body in a third of the triangles; the wheels' polygons round the same circle
            // in fewer sides, within a couple of centimetres of it.
            EXPECT_LT(far.indices.size() * (body ? 3 : 1), near->indices.size()) << far.name;
            const float slack = body ? 1e-4f : 0.02f;
            EXPECT_EQ(far.colors.empty(), near->colors.empty()) << far.name;
            Vec3 lo{1e9f, 1e9f, 1e9f}, hi = lo * -1.0f, far_lo = lo, far_hi = hi;
            auto grow = [](Vec3& a, Vec3& b, Vec3 p) {
                a = {std::min(a.x, p.x), std::min(a.y, p.y), std::min(a.z, p.z)};
                b = {std::max(b.x, p.x), std::max(b.y, p.y), std::max(b.z, p.z)};
            };
            for (const Vec3& p : near->positions) grow(lo, hi, p);
            for (const Vec3& p : far.positions) grow(far_lo, far_hi, p);
            for (int k = 0; k < 3; ++k) {
                const float n_lo[3] = {lo.x, lo.y, lo.z}, n_hi[3] = {hi.x, hi.y, hi.z};
                const float f_lo[3] = {far_lo.x, far_lo.y, far_lo.z};
                const float f_hi[3] = {far_hi.x, far_hi.y, far_hi.z};
                EXPECT_GE(f_lo[k], n_lo[k] - slack) << far.name << " axis " << k;
                EXPECT_LE(f_hi[k], n_hi[k] + slack) << far.name << " axis " << k;
                EXPECT_NEAR(f_hi[k] - f_lo[k], n_hi[k] - n_lo[k], 0.05f) << far.name;
            }
            // Every section of the far body lies inside the near one: no point of it stands
            // above the near roof line at its own length.
            if (body) {
                for (const Vec3& p : far.positions) {
                    float top = 0;
                    for (const Vec3& q : near->positions)
                        if (std::fabs(q.z - p.z) < 0.3f) top = std::max(top, q.y);
                    EXPECT_LE(p.y, top + 1e-3f) << far.name << " at z " << p.z;
                }
            }
        }
    }
}

TEST(VehicleModel, WheelsTurnFreeInsideTheirArches) {
    for (const VehicleModel::Shape* s : every_shape()) {
        SCOPED_TRACE(s->name);
        const MeshPtr body = VehicleModel::body(*s);
        for (float axle : {s->front_axle, s->rear_axle})
            for (float x : {-s->track, s->track})
                for (const Vec3& p : body->positions) {
                    if (std::fabs(p.x - x) > s->wheel_width * 0.5f) continue;
                    const float dy = p.y - s->wheel_radius, dz = p.z - axle;
                    EXPECT_GT(std::sqrt(dy * dy + dz * dz), s->wheel_radius + 0.02f)
                        << "the body cuts into the wheel at x " << p.x << ", z " << p.z << ", y "
                        << p.y;
                }
    }
}

TEST(VehicleModel, TheTaxisStandOnTheWheelsTheyDriveOn) {
    // The drawn wheels are put where the driving puts its own: same axles, track and size.
    const RaycastCarTuning drive;
    for (int i = 0; i < 4; ++i) {
        const VehicleModel::Shape& s = VehicleModel::taxi(i);
        SCOPED_TRACE(s.name);
        EXPECT_FLOAT_EQ(s.front_axle, drive.front_axle);
        EXPECT_FLOAT_EQ(s.rear_axle, drive.rear_axle);
        EXPECT_FLOAT_EQ(s.track, drive.track_half);
        EXPECT_FLOAT_EQ(s.wheel_radius, drive.wheel_radius);
        EXPECT_FLOAT_EQ(s.wheel_width, drive.wheel_width);
        // A roof sign sits on the roof, over the cabin.
        const Vec3 mount = VehicleModel::roof_mount(s);
        EXPECT_GT(mount.z, s.roof_rear);
        EXPECT_LT(mount.z, s.roof_front);
        EXPECT_NEAR(mount.y, s.roof, 0.05f);
    }
}

TEST(VehicleModel, TheRearDoorHangsOnTheKerbSideBetweenTheArchesBelowTheWindows) {
    for (int i = 0; i < 4; ++i) {
        const VehicleModel::Shape& s = VehicleModel::taxi(i);
        SCOPED_TRACE(s.name);
        const VehicleModel::Door d = VehicleModel::rear_door(s);
        const float front = d.hinge.z, back = d.hinge.z - 2 * d.behind;
        EXPECT_GE(front - back, 0.7f) << "wide enough to get in by";
        EXPECT_GT(back, s.rear_axle + s.wheel_radius);
        EXPECT_LT(front, s.front_axle - s.wheel_radius);
        EXPECT_GT(d.hinge.x, s.width * 0.5f);
        EXPECT_LT(d.hinge.y + d.size.y * 0.5f, std::min(s.belt_front, s.belt_rear));
        EXPECT_GT(d.hinge.y - d.size.y * 0.5f, s.sill);
    }
}

TEST(VehicleModel, RoofSignsLightTheirFacesNotTheirFeet) {
    for (int i = 0; i < VehicleModel::kRoofBoards; ++i) {
        const MeshPtr m = VehicleModel::roof_board(i);
        expect_well_formed(*m, "roof board");
        ASSERT_EQ(m->glow.size(), m->positions.size());
        bool lit = false, dark = false;
        for (float g : m->glow) (g > 0.5f ? lit : dark) = true;
        EXPECT_TRUE(lit) << i;
        EXPECT_TRUE(dark) << i;
        // They take the board's colour: the material's, not their own.
        for (auto own : m->own_color) EXPECT_EQ(own, 0) << i;
    }
}

}  // namespace
}  // namespace fl
