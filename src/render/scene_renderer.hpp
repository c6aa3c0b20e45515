#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/math.hpp"
#include "render/binning_budget.hpp"
#include "render/gpu_mesh.hpp"
#include "render/shader_program.hpp"
#include "render/texture.hpp"

namespace fl::render {

/// Forward renderer for lit meshes: one directional light with a shadow map, hemisphere
/// ambient, a little darkening near the ground, distance fog, and see-through materials
/// drawn after the opaque ones, back to front.
class SceneRenderer {
  public:
    struct Bounds {
        Vec3 min, max;
    };
    /// A stretch of a mesh's indices and the box in the world its triangles lie in.
    using Section = MeshData::Section;
    struct Item {
        const GpuMesh* mesh = nullptr;
        Mat4 model;
        float color[4] = {1, 1, 1, 1};
        const Texture* texture = nullptr;  // null: plain colour
        float uv_scale[2] = {1, 1};
        float uv_offset[2] = {0, 0};
        // How texture coordinates are made: the mesh's own; tiled every `tile` metres in the
        // object's axes; or stretched across its x and repeating along its z.
        enum class Uv { Mesh, Tiled, AcrossAlong } uv = Uv::Mesh;
        float tile = 1;
        Vec3 object_scale{1, 1, 1};
        float emission = 0;  // 0 lit .. 1 unlit (markers, lamps)
        bool cast_shadow = true;
        // Scenery behind everything else (the outskirts): drawn after the other opaque
        // parts, so the depth test spares whatever of it they hide.
        bool far = false;
        // Drawn instead of `mesh` beyond `coarse_distance` metres from the camera, and always
        // into the shadow map.
        const GpuMesh* coarse = nullptr;
        float coarse_distance = 0;
        // A merged mesh's closed parts, in the world: while the camera is inside none of
        // them, none of their back faces can show.
        const std::vector<Bounds>* parts = nullptr;
        // A merged mesh in pieces by district, in the order of its indices: only the pieces
        // in view are drawn. For a mesh drawn once, at its place (the model is the identity).
        const std::vector<Section>* sections = nullptr;
        // Set by the renderer for each view: 1 leaves out the back faces, -1 the same through
        // a mirroring transform, 0 draws both sides.
        int facing = 0;
    };

    struct View {
        Mat4 view;
        Mat4 projection;
        Vec3 position;
        int viewport[4] = {0, 0, 0, 0};  // x, y from the bottom-left, width, height
        bool clear_color = true;
        bool clear_depth = true;
        float clear[4] = {0.55f, 0.72f, 0.9f, 1};
    };

    struct Lighting {
        Vec3 direction{-0.4f, -1.0f, -0.3f};  // the way the light travels
        Vec3 color{1.0f, 0.96f, 0.88f};
        float intensity = 1.0f;
        Vec3 sky{0.52f, 0.58f, 0.68f};
        Vec3 ground{0.32f, 0.30f, 0.28f};
        Vec3 fog_color{0.62f, 0.74f, 0.88f};
        float fog_density = 0.004f;  // squared-exponential fog per metre
        bool shadows = true;
        float shadow_distance = 50;  // how far from the camera shadows reach (metres)
        // A sky behind everything instead of the camera's plain clear colour: a gradient
        // from the fog's colour at the horizon to `zenith`, the sun and a few clouds.
        bool open_sky = false;
        Vec3 zenith{0.25f, 0.45f, 0.8f};
    };

    SceneRenderer() = default;
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    bool init(ShaderProgram::Dialect dialect, int shadow_map_size, std::string& error);
    void render(const View& view, const Lighting& lighting, const std::vector<Item>& items);

    /// The mesh an item is drawn with, seen from `camera`: its coarse one when far enough.
    static const GpuMesh* pick(const Item& item, Vec3 camera);
    /// The item's box in the world: its mesh's bounds through its transform.
    static Bounds world_bounds(const Item& item);
    /// Which faces of the item can show from `camera` (see Item::facing): the back faces of a
    /// closed opaque mesh only from inside it.
    static int facing(const Item& item, Vec3 camera);
    /// Thin or lying on the street: casts no shadow worth drawing.
    static bool flat(const Item& item);
    /// Lies on the street (its top within a kerb's height of it): under whatever stands there.
    static bool on_ground(const Item& item);

    int draw_calls() const { return draw_calls_; }
    /// Triangles handed to the driver in the last frame, shadow map and sky included: a
    /// software rasteriser's game thread pays for each, seen or not.
    long triangles() const { return triangles_; }
    /// Counts the fragments the main pass shades (what passes the depth test), for the
    /// benchmarks: overdraw is what a software rasteriser pays for.
    void count_fragments(bool on) { count_fragments_ = on; }
    /// The count of the last frame drawn while counting; waits for that frame to finish.
    long fragments();
    BinningBudget& binning() { return binning_; }
    /// The sky's cloud layer: a square tileable RGBA picture, coverage in alpha.
    void set_clouds(const std::uint8_t* rgba, int size);
    bool has_clouds() const { return clouds_.id() != 0; }

  private:
    /// Metres: what lies lower than this above the street, or is thinner, is part of the ground.
    static constexpr float kGroundLayer = 0.25f;
    void render_sky(const View& view, const Mat4& view_projection, const Lighting& lighting);
    void render_shadow_map(const View& view, const Lighting& lighting,
                           const std::vector<Item>& items);
    bool visible(const Mat4& view_projection, const Item& item) const;
    static bool visible(const Mat4& mvp, Vec3 lo, Vec3 hi);
    static bool same_draw(const Item& a, const Item& b);
    /// Starts a pass through `view` with both sides drawn.
    void begin_culling(const Mat4& view);
    void cull(int facing);
    static std::uint32_t mesh_name(const GpuMesh* m);
    static std::uint32_t texture_name(const Texture* t);
    /// Draws the items of `order_`: each run of neighbours that `same` joins is one
    /// instanced draw, after `material` has set what the run shares.
    void draw_runs(const std::vector<Item>& items, bool (*same)(const Item&, const Item&),
                   const std::function<void(const Item&)>& material);

    // What each copy of a mesh in an instanced draw gets, as ten vec4 attributes.
    struct Instance {
        float model[16];
        float normal[12];  // three columns, w unused
        float color[4];
        float scale_tile[4];
        float extra[4];  // x: emission
    };
    static constexpr int kSkyColumns = 64, kSkyRows = 40;
    static constexpr unsigned kFirstInstanceAttribute = 3;
    static constexpr unsigned kInstanceVec4s = sizeof(Instance) / 16;
    struct Run {
        std::size_t first, last;
    };

    ShaderProgram lit_;
    ShaderProgram depth_;
    ShaderProgram sky_;
    ShaderProgram sky_plain_;  // the cells away from the sun
    Texture white_;
    Texture clouds_;
    std::uint32_t sky_vertex_array_ = 0;
    std::uint32_t shadow_fbo_ = 0, shadow_texture_ = 0;
    int shadow_size_ = 0;
    Mat4 light_matrix_;
    float shadow_depth_near_ = 0, shadow_depth_far_ = 1, shadow_texel_ = 0.05f;
    int draw_calls_ = 0;
    long triangles_ = 0;
    bool count_fragments_ = false;
    int culling_ = 0;            // the facing the driver culls for now
    bool view_mirrors_ = false;  // the view being drawn turns the world's handedness
    bool from_light_ = false;    // drawing the shadow map
    Mat4 pass_matrix_;           // world to clip space for the pass being drawn
    std::uint32_t fragment_query_ = 0;
    std::uint32_t sky_indices_ = 0;
    std::uint32_t instance_buffer_ = 0;
    std::vector<Item> picked_;  // this view's items, each with the mesh it is drawn with
    std::vector<std::size_t> opaque_, transparent_, order_, ground_;
    std::vector<Run> runs_;
    std::vector<Instance> instances_;
    std::vector<float> depth_keys_;
    BinningBudget binning_;
};

}  // namespace fl::render
