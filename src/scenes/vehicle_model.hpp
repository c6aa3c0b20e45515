#pragma once
// The game's cars, made at start-up from a few numbers each: a body lofted along its side
// profile (bonnet, cabin, boot, wheel arches, bevelled edges) in the paint, one mesh of glass,
// trim and lamps, the brake lamps, the wheels and the roof signs. Each mesh is made once per
// model and shared by every car that wears it, so all copies of one look are one draw.
#include <array>
#include <string>
#include <string_view>

#include "engine/color.hpp"
#include "engine/material.hpp"
#include "engine/math.hpp"
#include "engine/mesh.hpp"

namespace fl {

class GameObject;
class Runtime;

class VehicleModel {
  public:
    // Lengths in metres; z runs forward from the middle of the car, y up from the ground.
    struct Shape {
        const char* name;
        float width;
        float front, rear;                  // z of the nose and of the tail
        float sill;                         // underside
        float nose;                         // top of the body at the nose
        float cowl_z, cowl;                 // foot of the windscreen
        float roof_front, roof_rear, roof;  // where the roof starts and ends, its height
        float deck_z, deck;                 // foot of the rear screen
        float tail;                         // top of the body at the tail
        float belt_front, belt_rear;        // window line at the windscreen and the rear screen
        float tumblehome;                   // how far the roof's edges sit in from the sides
        float bevel;
        int pillars;  // pillars between the side windows
        float wheel_radius, wheel_width, track, front_axle, rear_axle;
        float bumper;  // height of the bumpers' middle
        Color trim;    // bumpers, grille, arch lips
    };

    // The four taxis, by catalogue position (wrapping), the traffic's body types and the bus.
    static const Shape& taxi(int index);
    static int traffic_types();
    static const Shape& traffic(int index);
    static const Shape& bus();

    // Meshes of a shape, in its own frame (ground at y = 0), made on first use.
    static MeshPtr body(const Shape& s);    // painted
    static MeshPtr detail(const Shape& s);  // glass, trim, lamps: coloured per vertex
    static MeshPtr whole(const Shape& s);   // body and detail in one: one draw per look
    static MeshPtr brake(const Shape& s);   // brake lamps, lit
    // A wheel of radius 0.5 and width 1 on the x axis: the tyre, and the rim's two faces
    // (texture coordinates as on a cylinder's caps, for the rim textures).
    static MeshPtr tyre();
    static MeshPtr rim();
    // How far from the camera the cars dressed with `far_versions` switch to their coarse
    // meshes: at 1280x720 a car there is a few dozen pixels long, too few to show the rounding.
    static constexpr float kFarDistance = 40;
    // Roof sign 0 to 3, standing on y = 0: its lit faces glow in the board's material.
    static MeshPtr roof_board(int index);
    static constexpr int kRoofBoards = 4;

    // Where a roof sign stands, in the shape's frame.
    static Vec3 roof_mount(const Shape& s);
    // The kerb-side rear door: hinge in the shape's frame, the panel's size, and how far
    // behind the hinge the panel's middle is.
    struct Door {
        Vec3 hinge;
        Vec3 size;
        float behind;
    };
    static Door rear_door(const Shape& s);
    // The four corner indicators (front left, front right, rear left, rear right).
    static std::array<Vec3, 4> indicators(const Shape& s);

    // Materials the parts share (the paint and rims are the caller's).
    static MaterialPtr detail_material();
    static MaterialPtr tyre_material();

    // The meshes and materials by the names a scene file gives them: "Cab/body" (a shape's
    // "body", "detail", "whole" or "brake"), "tyre", "rim", "roof_board0" to "roof_board3";
    // materials "detail" and "tyre". Null / empty for any other.
    static MeshPtr named_mesh(std::string_view name);
    static bool names_mesh(std::string_view name);  // without making it
    static std::string mesh_name(const Mesh& m);
    static MaterialPtr named_material(std::string_view name);
    static std::string material_name(const Material& m);

    struct Parts {
        GameObject* body = nullptr;
        GameObject* detail = nullptr;         // null when one mesh carries both
        std::array<GameObject*, 4> wheels{};  // front left, front right, rear left, rear right
        GameObject* brake = nullptr;          // off until the car brakes; null when not asked
    };
    struct Options {
        bool brake_lamps = false;
        // Body and detail as one mesh ("Body"): for cars whose paint carries no texture.
        bool one_mesh = false;
        // Give the body and the wheels their coarse versions (made from the same numbers)
        // for drawing from afar.
        bool far_versions = false;
    };
    // Adds body, detail, wheels ("Wheel" with a "Rim" child) and, when asked, the brake
    // lamps under `car`, whose ground lies `ground` below its origin.
    static Parts dress(Runtime& rt, GameObject* car, const Shape& s, float ground,
                       MaterialPtr paint, MaterialPtr rims, Options options);
};

}  // namespace fl
