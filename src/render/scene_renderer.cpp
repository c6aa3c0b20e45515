#include "render/scene_renderer.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <vector>

#include "render/gl_functions.hpp"

namespace fl::render {

namespace {

// The colour of the air along a direction: the fog's colour, brighter toward the sun. The sky
// meets the horizon in the same colour, so what the fog swallows melts into the sky.
#define FL_HAZE                                              \
    "uniform vec3 u_fog_color;\n"                            \
    "uniform vec3 u_sun_glow;\n"                             \
    "vec3 haze(vec3 d, vec3 sun) {\n"                        \
    "    float s = max(dot(d, sun), 0.0);\n"                 \
    "    s *= s;\n"                                          \
    "    return u_fog_color + u_sun_glow * (0.3 * s * s);\n" \
    "}\n"

const char* kLitVertex = FL_HAZE R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
// Per copy: model matrix, normal matrix, colour, object scale and tile, emission.
layout(location = 3) in vec4 i_model0;
layout(location = 4) in vec4 i_model1;
layout(location = 5) in vec4 i_model2;
layout(location = 6) in vec4 i_model3;
layout(location = 7) in vec4 i_normal0;
layout(location = 8) in vec4 i_normal1;
layout(location = 9) in vec4 i_normal2;
layout(location = 10) in vec4 i_color;
layout(location = 11) in vec4 i_scale_tile;
layout(location = 12) in vec4 i_extra;
layout(location = 13) in vec4 a_color;
uniform mat4 u_view_projection;
uniform mat4 u_light_texture;  // world to the shadow map's texture coordinates and depth
uniform vec4 u_uv_transform;
uniform int u_uv_mode;
uniform vec3 u_camera;
uniform vec3 u_light_dir;
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
out vec3 v_light_space;
// The air's colour only changes with the direction, slowly: per corner, where the fog's
// amount, which grows fast with distance, stays per pixel.
out vec3 v_haze;
flat out vec4 v_color;
flat out float v_emission;
void main() {
    mat4 model = mat4(i_model0, i_model1, i_model2, i_model3);
    vec4 world = model * vec4(a_position, 1.0);
    v_world = world.xyz;
    v_normal = mat3(i_normal0.xyz, i_normal1.xyz, i_normal2.xyz) * a_normal;
    vec2 uv = a_uv;
    vec3 object_scale = i_scale_tile.xyz;
    if (u_uv_mode == 1) {
        // Box projection in the object's axes, in metres.
        vec3 p = a_position * object_scale / i_scale_tile.w;
        vec3 n = abs(a_normal);
        uv = n.y > 0.5 ? p.xz : (n.x > 0.5 ? vec2(p.z, -p.y) : vec2(p.x, -p.y));
    } else if (u_uv_mode == 2) {
        uv = vec2(a_position.x + 0.5, a_position.z * object_scale.z / max(object_scale.x, 0.001));
    }
    v_uv = uv * u_uv_transform.xy + u_uv_transform.zw;
    // The light's projection is orthographic: no divide.
    v_light_space = (u_light_texture * world).xyz;
    v_haze = haze(normalize(world.xyz - u_camera), -u_light_dir);
    // Vertex alpha above 1 carries flags: see the mesh data's vertex.
    bool own = a_color.a > 2.0;
    v_color = own ? vec4(a_color.rgb, 1.0) : i_color * vec4(a_color.rgb, min(a_color.a, 1.0));
    v_emission = max(i_extra.x, clamp(a_color.a - (own ? 3.0 : 1.0), 0.0, 1.0));
    gl_Position = u_view_projection * world;
}
)";

const char* kLitFragment = R"(
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec3 v_light_space;
in vec3 v_haze;
flat in vec4 v_color;
flat in float v_emission;
uniform sampler2D u_texture;
uniform sampler2DShadow u_shadow_map;
uniform vec3 u_light_dir;
uniform vec3 u_light_color;
uniform vec3 u_sky;
uniform vec3 u_ground;
uniform float u_fog_density;
uniform vec3 u_camera;
uniform int u_shadows;
uniform vec3 u_shadow;  // 1 / map size, depth units per metre, metres per texel
layout(location = 0) out vec4 o_color;

// `facing`: the cosine of the light on the surface, above 0.
float shadow_factor(float facing) {
    if (u_shadows == 0) return 1.0;
    vec3 p = v_light_space;
    vec2 edges = min(p.xy, 1.0 - p.xy);
    float inside = min(edges.x, edges.y);
    if (inside <= 0.0 || p.z >= 1.0) return 1.0;
    // Bias in metres (a texel and more on slanted faces), turned into depth units.
    float slant = 1.0 - facing;
    float d = p.z - (u_shadow.z * (1.0 + 2.5 * slant) + 0.02) * u_shadow.y;
    // Three linear-filtered comparisons (the sampler blends four depth tests each) in a
    // triangle some three quarters of a texel round the centre: a soft edge over two texels
    // and more with no stair showing, where a plain kernel that wide needs nine taps. Each
    // tap costs the software rasteriser about a twentieth of its frame.
    float r = 0.75 * u_shadow.x;
    float lit = texture(u_shadow_map, vec3(p.x, p.y + r, d)) +
                texture(u_shadow_map, vec3(p.x - 0.866 * r, p.y - 0.5 * r, d)) +
                texture(u_shadow_map, vec3(p.x + 0.866 * r, p.y - 0.5 * r, d));
    // Faded out toward the map's edges, so no line shows where the shadows stop.
    return mix(1.0, lit * (1.0 / 3.0), smoothstep(0.0, 0.08, inside));
}

void main() {
    vec4 base = texture(u_texture, v_uv) * v_color;
    vec3 n = normalize(v_normal);
    vec3 away = v_world - u_camera;
    // Two-sided: light the side that faces the viewer, whatever the winding of the mesh.
    if (dot(n, away) > 0.0) n = -n;
    float diffuse = max(dot(n, -u_light_dir), 0.0);
    if (diffuse > 0.0) diffuse *= shadow_factor(diffuse);
    vec3 ambient = mix(u_ground, u_sky, n.y * 0.5 + 0.5);
    // Cheap contact darkening: surfaces close to the street get less sky.
    float near_ground = clamp(v_world.y * 0.45 + 0.55, 0.55, 1.0);
    vec3 lit = base.rgb * (ambient * near_ground + u_light_color * diffuse);
    vec3 rgb = mix(lit, base.rgb, v_emission);
    // Squared-exponential fog needs only the squared distance.
    float fog = 1.0 - exp(-dot(away, away) * (u_fog_density * u_fog_density));
    rgb = mix(rgb, v_haze, fog * (1.0 - v_emission * 0.5));
    o_color = vec4(rgb, base.a);
}
)";

// Drawn behind everything at the far plane: only pixels nothing else covered pay for it.
// The screen is a grid of small cells whose corners work out the sky's colour, clouds
// included (soft ones, from a blurred level of their picture); a pixel only adds the sun's
// disc. A texture read per pixel would cost the software rasteriser more than the rest.
const char* kSkyVertex = FL_HAZE R"(
uniform mat4 u_inverse_view_projection;
uniform vec3 u_camera;
uniform vec3 u_zenith;
uniform vec3 u_sun;
uniform float u_cloud_height;
uniform vec2 u_cells;
uniform sampler2D u_clouds;
out vec3 v_ray;
out vec3 v_color;
void main() {
    // The cells' corners, row by row; the cells' triangles share them, so each is worked out
    // about once.
    int points = int(u_cells.x) + 1;
    int cy = gl_VertexID / points, cx = gl_VertexID - cy * points;
    vec2 p = vec2(float(cx), float(cy)) / u_cells * 2.0 - 1.0;
    vec4 far = u_inverse_view_projection * vec4(p, 1.0, 1.0);
    v_ray = far.xyz / far.w - u_camera;
    vec3 d = normalize(v_ray);
    float up = max(d.y, 0.0);
    float s = max(dot(d, u_sun), 0.0);
    v_color = mix(haze(d, u_sun), u_zenith, sqrt(up));
    float halo = s * s;
    halo *= halo;
    halo *= halo;
    halo *= halo;
    v_color += u_sun_glow * (0.5 * halo * halo);
    // A layer of clouds high above, thinning out toward the horizon.
    vec2 at = (u_camera.xz + d.xz * (u_cloud_height / max(up, 0.02))) / 2400.0;
    float show = u_cloud_height > 0.0 ? smoothstep(0.02, 0.25, up) : 0.0;
    vec4 c = textureLod(u_clouds, at, 1.5);
    v_color = mix(v_color, vec3(0.84 + 0.18 * c.r), c.a * show);
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kSkyFragment = R"(
in vec3 v_ray;
in vec3 v_color;
uniform vec3 u_sun;
uniform vec3 u_sun_color;
layout(location = 0) out vec4 o_color;
void main() {
    float s = dot(normalize(v_ray), u_sun);
    o_color = vec4(mix(v_color, u_sun_color, smoothstep(0.9994, 0.9997, s)), 1.0);
}
)";

const char* kSkyPlainFragment = R"(
in vec3 v_ray;
in vec3 v_color;
layout(location = 0) out vec4 o_color;
void main() { o_color = vec4(v_color, 1.0); }
)";

const char* kDepthVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 3) in vec4 i_model0;
layout(location = 4) in vec4 i_model1;
layout(location = 5) in vec4 i_model2;
layout(location = 6) in vec4 i_model3;
uniform mat4 u_light_matrix;
void main() {
    gl_Position = u_light_matrix * mat4(i_model0, i_model1, i_model2, i_model3) *
                  vec4(a_position, 1.0);
}
)";

const char* kDepthFragment = R"(
layout(location = 0) out vec4 o_color;
void main() { o_color = vec4(1.0); }
)";

// Indices of a drawn mesh's pieces out of view that a draw may go over to join the pieces on
// either side: some 600 triangles.
constexpr std::int32_t kBridgedIndices = 1800;

// A point through a projective matrix, divided by its w.
Vec3 unproject(const Mat4& m, Vec3 p) {
    const Vec3 q = m.transform_point(p);
    const float w = m.at(3, 0) * p.x + m.at(3, 1) * p.y + m.at(3, 2) * p.z + m.at(3, 3);
    return q * (1.0f / w);
}

}  // namespace

SceneRenderer::~SceneRenderer() {
    if (!gl.loaded()) return;
    if (instance_buffer_ != 0) gl.DeleteBuffers(1, &instance_buffer_);
    if (sky_vertex_array_ != 0) gl.DeleteVertexArrays(1, &sky_vertex_array_);
    if (sky_indices_ != 0) gl.DeleteBuffers(1, &sky_indices_);
    if (shadow_fbo_ != 0) gl.DeleteFramebuffers(1, &shadow_fbo_);
    if (shadow_texture_ != 0) gl.DeleteTextures(1, &shadow_texture_);
    if (fragment_query_ != 0) gl.DeleteQueries(1, &fragment_query_);
}

long SceneRenderer::fragments() {
    if (fragment_query_ == 0) return 0;
    GLuint n = 0;
    gl.GetQueryObjectuiv(fragment_query_, GL_QUERY_RESULT, &n);
    return static_cast<long>(n);
}

bool SceneRenderer::init(ShaderProgram::Dialect dialect, int shadow_map_size, std::string& error) {
    if (!lit_.build(kLitVertex, kLitFragment, dialect, error)) return false;
    if (!depth_.build(kDepthVertex, kDepthFragment, dialect, error)) return false;
    if (!sky_.build(kSkyVertex, kSkyFragment, dialect, error)) return false;
    if (!sky_plain_.build(kSkyVertex, kSkyPlainFragment, dialect, error)) return false;
    // Sampled as the painted materials are (filtered, mipmapped, repeating): the software
    // driver compiles the lit shader once per kind of texture it meets, and a plain 1x1 white
    // would cost a compile of its own for the same white.
    const std::uint8_t white[16] = {255, 255, 255, 255, 255, 255, 255, 255,
                                    255, 255, 255, 255, 255, 255, 255, 255};
    white_.create(2, 2, 4, white, true, true, true);
    gl.GenVertexArrays(1, &sky_vertex_array_);
    gl.GenBuffers(1, &instance_buffer_);
    // Two triangles a cell, cells row by row, over the grid of corners the sky's shader numbers.
    // Then the bottom rows as one, for each count of rows from 1 up.
    std::vector<std::uint16_t> cells;
    cells.reserve(std::size_t{kSkyColumns} * kSkyRows * 12);
    const auto cell = [&](int x, int y0, int y1) {
        const auto at = [](int cx, int cy) {
            return static_cast<std::uint16_t>(cy * (kSkyColumns + 1) + cx);
        };
        cells.insert(cells.end(), {at(x, y0), at(x + 1, y0), at(x + 1, y1), at(x, y0),
                                   at(x + 1, y1), at(x, y1)});
    };
    for (int y = 0; y < kSkyRows; ++y)
        for (int x = 0; x < kSkyColumns; ++x) cell(x, y, y + 1);
    for (int y = 1; y <= kSkyRows; ++y)
        for (int x = 0; x < kSkyColumns; ++x) cell(x, 0, y);
    gl.BindVertexArray(sky_vertex_array_);
    gl.GenBuffers(1, &sky_indices_);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, sky_indices_);
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(cells.size() * 2), cells.data(),
                  GL_STATIC_DRAW);
    gl.BindVertexArray(0);

    shadow_size_ = shadow_map_size;
    if (shadow_size_ > 0) {
        gl.GenTextures(1, &shadow_texture_);
        gl.BindTexture(GL_TEXTURE_2D, shadow_texture_);
        // 16 bits: half the memory of 24 (which is stored in 32), and over the few hundred
        // metres the map spans a step is millimetres, far under the bias.
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, shadow_size_, shadow_size_, 0,
                      GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        gl.GenFramebuffers(1, &shadow_fbo_);
        gl.BindFramebuffer(GL_FRAMEBUFFER, shadow_fbo_);
        gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_texture_,
                                0);
        const GLenum none = GL_NONE;
        gl.DrawBuffers(1, &none);
        gl.ReadBuffer(GL_NONE);
        GLenum status = gl.CheckFramebufferStatus(GL_FRAMEBUFFER);
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
        if (status != GL_FRAMEBUFFER_COMPLETE) shadow_size_ = 0;  // draw without shadows
    }
    return true;
}

bool SceneRenderer::visible(const Mat4& view_projection, const Item& item) const {
    return visible(view_projection * item.model, item.mesh->bounds_min(), item.mesh->bounds_max());
}

bool SceneRenderer::visible(const Mat4& mvp, Vec3 lo, Vec3 hi) {
    // Bounding-box corners against the clip volume: culled only when all eight lie outside
    // one plane.
    int outside[6] = {0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i) {
        Vec3 p{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
        float x = mvp.at(0, 0) * p.x + mvp.at(0, 1) * p.y + mvp.at(0, 2) * p.z + mvp.at(0, 3);
        float y = mvp.at(1, 0) * p.x + mvp.at(1, 1) * p.y + mvp.at(1, 2) * p.z + mvp.at(1, 3);
        float z = mvp.at(2, 0) * p.x + mvp.at(2, 1) * p.y + mvp.at(2, 2) * p.z + mvp.at(2, 3);
        float w = mvp.at(3, 0) * p.x + mvp.at(3, 1) * p.y + mvp.at(3, 2) * p.z + mvp.at(3, 3);
        outside[0] += x < -w;
        outside[1] += x > w;
        outside[2] += y < -w;
        outside[3] += y > w;
        outside[4] += z < -w;
        outside[5] += z > w;
    }
    for (int o : outside) {
        if (o == 8) return false;
    }
    return true;
}

SceneRenderer::Bounds SceneRenderer::world_bounds(const Item& item) {
    const Vec3 lo = item.mesh->bounds_min(), hi = item.mesh->bounds_max();
    Bounds b{{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}};
    for (int i = 0; i < 8; ++i) {
        const Vec3 p = item.model.transform_point(
            {(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z});
        b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y), std::min(b.min.z, p.z)};
        b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y), std::max(b.max.z, p.z)};
    }
    return b;
}

bool SceneRenderer::flat(const Item& item) {
    // Ground, roads and pavements: filling the shadow map with them costs much and shows
    // nothing, since they only ever shade themselves. The land under the city is a thick box,
    // but nothing stands lower than its top either.
    const Bounds b = world_bounds(item);
    return b.max.y - b.min.y < kGroundLayer || b.max.y < kGroundLayer;
}

bool SceneRenderer::on_ground(const Item& item) {
    return world_bounds(item).max.y < kGroundLayer;
}

int SceneRenderer::facing(const Item& item, Vec3 camera) {
    if (item.mesh == nullptr || !item.mesh->outside_only() || item.color[3] < 0.999f) return 0;
    // The near plane lies a little ahead of the camera: what is that close counts as around it.
    constexpr float margin = 0.5f;
    auto around = [&](const Bounds& b) {
        return camera.x > b.min.x - margin && camera.x < b.max.x + margin &&
               camera.y > b.min.y - margin && camera.y < b.max.y + margin &&
               camera.z > b.min.z - margin && camera.z < b.max.z + margin;
    };
    if (item.parts != nullptr) {
        for (const Bounds& b : *item.parts)
            if (around(b)) return 0;
    } else if (around(world_bounds(item))) {
        return 0;
    }
    return item.model.determinant3() > 0 ? 1 : -1;
}

void SceneRenderer::begin_culling(const Mat4& view) {
    gl.Disable(GL_CULL_FACE);
    gl.CullFace(GL_BACK);
    culling_ = 0;
    view_mirrors_ = view.determinant3() < 0;
}

void SceneRenderer::cull(int facing) {
    if (facing == culling_) return;
    if (facing == 0) {
        gl.Disable(GL_CULL_FACE);
    } else {
        if (culling_ == 0) gl.Enable(GL_CULL_FACE);
        // Counter-clockwise seen from outside, as on the screen through a right-handed view;
        // a mirroring view (the game's world is left-handed) or transform turns them round.
        gl.FrontFace((facing > 0) == view_mirrors_ ? GL_CW : GL_CCW);
    }
    culling_ = facing;
}

void SceneRenderer::render_shadow_map(const View& view, const Lighting& lighting,
                                      const std::vector<Item>& items) {
    // The map covers what the camera sees up to the shadow distance, in a frame turned with
    // the camera's heading so the covered rectangle stays about the same size: its texels
    // go where the picture is, not behind the camera. Its edges snap to whole texels, so
    // shadows keep still while the camera only moves.
    const Vec3 dir = lighting.direction.normalized();
    const Mat4 inv_view = view.view.inverse();
    Vec3 heading = inv_view.transform_direction({0, 0, -1});
    heading = heading - dir * heading.dot(dir);
    if (heading.length() < 1e-3f)
        heading = std::fabs(dir.y) > 0.99f ? Vec3{0, 0, 1} : Vec3{0, 1, 0};
    const Mat4 light_view = Mat4::look_at({0, 0, 0}, dir, heading.normalized());

    const Mat4 inv_vp = (view.projection * view.view).inverse();
    const float distance = lighting.shadow_distance;
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    for (int i = 0; i < 4; ++i) {
        const float x = (i & 1) ? 1.0f : -1.0f, y = (i & 2) ? 1.0f : -1.0f;
        const Vec3 near_p = unproject(inv_vp, {x, y, -1});
        const Vec3 far_p = unproject(inv_vp, {x, y, 1});
        Vec3 ray = far_p - near_p;
        const float depth = -(view.view.transform_point(far_p)).z;
        float t = depth > 0 ? std::min(1.0f, distance / depth) : 1.0f;
        // Nothing below the street casts or catches a shadow.
        if (ray.y < 0 && near_p.y + ray.y * t < -0.5f) t = (-0.5f - near_p.y) / ray.y;
        for (Vec3 p : {near_p, near_p + ray * std::max(t, 0.0f)}) {
            const Vec3 q = light_view.transform_point(p);
            const float c[3] = {q.x, q.y, q.z};
            for (int k = 0; k < 3; ++k)
                lo[k] = std::min(lo[k], c[k]), hi[k] = std::max(hi[k], c[k]);
        }
    }
    // Whole metres of size (so the texel size holds still) and texel-snapped edges.
    const float margin = 2;
    const float width = std::ceil(hi[0] - lo[0] + 2 * margin);
    const float height = std::ceil(hi[1] - lo[1] + 2 * margin);
    const float tx = width / static_cast<float>(shadow_size_);
    const float ty = height / static_cast<float>(shadow_size_);
    const float left = std::floor((lo[0] - margin) / tx) * tx;
    const float bottom = std::floor((lo[1] - margin) / ty) * ty;
    // Casters up to a tall building's shadow length toward the sun still count.
    shadow_depth_near_ = -hi[2] - 120;
    shadow_depth_far_ = -lo[2] + 5;
    const Mat4 light_proj = Mat4::ortho(left, left + width, bottom, bottom + height,
                                        shadow_depth_near_, shadow_depth_far_);
    light_matrix_ = light_proj * light_view;
    shadow_texel_ = std::max(tx, ty);

    gl.BindFramebuffer(GL_FRAMEBUFFER, shadow_fbo_);
    gl.Viewport(0, 0, shadow_size_, shadow_size_);
    gl.DepthMask(GL_TRUE);
    gl.Clear(GL_DEPTH_BUFFER_BIT);
    gl.Enable(GL_DEPTH_TEST);
    begin_culling(light_view);
    from_light_ = true;
    gl.Enable(GL_POLYGON_OFFSET_FILL);
    gl.PolygonOffset(1.5f, 2.0f);
    depth_.use();
    depth_.set("u_light_matrix", light_matrix_);
    pass_matrix_ = light_matrix_;
    order_.clear();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        if (!item.cast_shadow || item.mesh == nullptr || item.color[3] < 0.5f) continue;
        if (flat(item) || !visible(light_matrix_, item)) continue;
        order_.push_back(i);
    }
    // Depth only: every copy of a mesh in one draw, or two where some copies are mirrored.
    // From the light as from the camera, a closed mesh's front faces are the nearest, so the
    // map is the same without the back faces. A solid mesh that is not closed keeps them:
    // its outline toward the light may lie on faces that turn either way.
    std::stable_sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) {
        const Item &x = items[a], &y = items[b];
        return x.mesh != y.mesh ? x.mesh < y.mesh : x.facing < y.facing;
    });
    draw_runs(
        items,
        [](const Item& a, const Item& b) { return a.mesh == b.mesh && a.facing == b.facing; },
        [](const Item&) {});
    gl.Disable(GL_POLYGON_OFFSET_FILL);
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    from_light_ = false;
}

const GpuMesh* SceneRenderer::pick(const Item& item, Vec3 camera) {
    if (item.coarse == nullptr) return item.mesh;
    const Vec3 d = item.model.transform_point({0, 0, 0}) - camera;
    return d.dot(d) > item.coarse_distance * item.coarse_distance ? item.coarse : item.mesh;
}

void SceneRenderer::render(const View& view, const Lighting& lighting,
                           const std::vector<Item>& all) {
    draw_calls_ = 0;
    triangles_ = 0;
    // The shadow map takes each mesh's coarse version where it has one, near the camera too: a
    // car's keeps its outline, which is all a shadow shows, in under a third of the triangles.
    // The camera's pass then draws what it picks.
    picked_ = all;
    for (Item& item : picked_) {
        if (item.coarse != nullptr) item.mesh = item.coarse;
        item.facing = facing(item, view.position);
    }
    bool shadows = lighting.shadows && shadow_size_ > 0;
    if (shadows) render_shadow_map(view, lighting, picked_);
    for (std::size_t i = 0; i < picked_.size(); ++i) {
        if (all[i].coarse == nullptr) continue;
        picked_[i].mesh = pick(all[i], view.position);
        picked_[i].facing = facing(picked_[i], view.position);
    }
    const std::vector<Item>& items = picked_;

    gl.Viewport(view.viewport[0], view.viewport[1], view.viewport[2], view.viewport[3]);
    gl.Enable(GL_SCISSOR_TEST);
    gl.Scissor(view.viewport[0], view.viewport[1], view.viewport[2], view.viewport[3]);
    GLbitfield clear = 0;
    if (view.clear_color) {
        gl.ClearColor(view.clear[0], view.clear[1], view.clear[2], view.clear[3]);
        clear |= GL_COLOR_BUFFER_BIT;
    }
    if (view.clear_depth) {
        gl.DepthMask(GL_TRUE);
        clear |= GL_DEPTH_BUFFER_BIT;
    }
    if (clear != 0) gl.Clear(clear);
    gl.Disable(GL_SCISSOR_TEST);

    if (count_fragments_) {
        if (fragment_query_ == 0) gl.GenQueries(1, &fragment_query_);
        gl.BeginQuery(GL_SAMPLES_PASSED, fragment_query_);
    }
    Mat4 view_projection = view.projection * view.view;
    pass_matrix_ = view_projection;
    opaque_.clear();
    transparent_.clear();
    depth_keys_.assign(items.size(), 0.0f);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        if (item.mesh == nullptr || item.color[3] <= 0.002f) continue;
        if (!visible(view_projection, item)) continue;
        if (item.color[3] < 0.999f) {
            Vec3 centre = item.model.transform_point(
                (item.mesh->bounds_min() + item.mesh->bounds_max()) * 0.5f);
            depth_keys_[i] = (centre - view.position).dot(centre - view.position);
            transparent_.push_back(i);
        } else {
            opaque_.push_back(i);
        }
    }
    for (std::size_t i : opaque_) {
        Vec3 c = items[i].model.transform_point({0, 0, 0});
        depth_keys_[i] = items[i].far ? 1e30f : (c - view.position).dot(c - view.position);
    }
    // Opaque: the copies of one mesh in one material go in one draw, nearest first, and the
    // draws go front to back by their nearest copy: overdraw is what costs on a software
    // rasteriser, and the draw calls are what cost the driver.
    std::sort(opaque_.begin(), opaque_.end(), [&](std::size_t a, std::size_t b) {
        const Item &x = items[a], &y = items[b];
        // By the driver's names, not the addresses: the draw order of equal depths stays the
        // same from run to run, however the heap was laid out.
        if (x.mesh != y.mesh) return mesh_name(x.mesh) < mesh_name(y.mesh);
        if (x.texture != y.texture) return texture_name(x.texture) < texture_name(y.texture);
        if (x.uv != y.uv) return x.uv < y.uv;
        if (x.facing != y.facing) return x.facing < y.facing;
        if (depth_keys_[a] != depth_keys_[b]) return depth_keys_[a] < depth_keys_[b];
        return a < b;
    });
    runs_.clear();
    for (std::size_t k = 0; k < opaque_.size();) {
        std::size_t e = k + 1;
        while (e < opaque_.size() && same_draw(items[opaque_[k]], items[opaque_[e]])) ++e;
        runs_.push_back({k, e});
        k = e;
    }
    std::stable_sort(runs_.begin(), runs_.end(), [&](const Run& a, const Run& b) {
        return depth_keys_[opaque_[a.first]] < depth_keys_[opaque_[b.first]];
    });
    order_.clear();
    for (const Run& r : runs_)
        order_.insert(order_.end(), opaque_.begin() + std::ptrdiff_t(r.first),
                      opaque_.begin() + std::ptrdiff_t(r.last));
    // The ground's layers (the land, the city's paving, roads and their markings) lie under
    // everything else and under each other, so drawn in turn each paid for every pixel it
    // covers: about half the frame's shading. They go last, the top layer first, with a
    // strict depth test, so a layer only shades what nothing covers. Of layers at one height
    // the later in the order above goes first: where two meet at the same depth, the one
    // drawn last before (with the test that lets equals through) still shows.
    const auto ground = std::stable_partition(order_.begin(), order_.end(),
                                              [&](std::size_t i) { return !on_ground(items[i]); });
    std::reverse(ground, order_.end());
    // Their distances are used up: their keys become their tops.
    for (auto g = ground; g != order_.end(); ++g) depth_keys_[*g] = world_bounds(items[*g]).max.y;
    std::stable_sort(ground, order_.end(),
                     [&](std::size_t a, std::size_t b) { return depth_keys_[a] > depth_keys_[b]; });
    const std::size_t standing = static_cast<std::size_t>(ground - order_.begin());
    std::sort(transparent_.begin(), transparent_.end(),
              [&](std::size_t a, std::size_t b) { return depth_keys_[a] > depth_keys_[b]; });

    lit_.use();
    lit_.set("u_view_projection", view_projection);
    // Clip space to texture coordinates and depth, [-1, 1] to [0, 1].
    lit_.set("u_light_texture", Mat4::translation({0.5f, 0.5f, 0.5f}) *
                                    Mat4::scale({0.5f, 0.5f, 0.5f}) * light_matrix_);
    lit_.set("u_light_dir", lighting.direction.normalized());
    lit_.set("u_light_color", lighting.color * lighting.intensity);
    lit_.set("u_sky", lighting.sky);
    lit_.set("u_ground", lighting.ground);
    lit_.set("u_fog_color", lighting.fog_color);
    lit_.set("u_sun_glow", lighting.color * (lighting.intensity * 0.5f));
    lit_.set("u_fog_density", lighting.fog_density);
    lit_.set("u_camera", view.position);
    lit_.set("u_shadows", shadows ? 1 : 0);
    lit_.set("u_shadow", Vec3{1.0f / static_cast<float>(std::max(shadow_size_, 1)),
                              1.0f / (shadow_depth_far_ - shadow_depth_near_), shadow_texel_});
    lit_.set("u_texture", 0);
    lit_.set("u_shadow_map", 1);
    gl.ActiveTexture(GL_TEXTURE1);
    gl.BindTexture(GL_TEXTURE_2D, shadow_texture_);

    gl.Enable(GL_DEPTH_TEST);
    gl.DepthFunc(GL_LEQUAL);
    begin_culling(view.view);
    gl.Disable(GL_BLEND);
    gl.DepthMask(GL_TRUE);
    const Texture* bound = nullptr;
    auto material = [&](const Item& item) {
        const Texture* tex = item.texture != nullptr ? item.texture : &white_;
        if (tex != bound) {
            tex->bind(0);
            bound = tex;
        }
        lit_.set("u_uv_mode", static_cast<int>(item.uv));
        lit_.set("u_uv_transform", item.uv_scale[0], item.uv_scale[1], item.uv_offset[0],
                 item.uv_offset[1]);
    };
    ground_.assign(order_.begin() + std::ptrdiff_t(standing), order_.end());
    order_.resize(standing);
    draw_runs(items, same_draw, material);
    order_.swap(ground_);
    gl.DepthFunc(GL_LESS);
    draw_runs(items, same_draw, material);
    gl.DepthFunc(GL_LEQUAL);
    cull(0);
    // After the opaque parts, so the depth test leaves only the open sky to shade.
    if (lighting.open_sky && view.clear_color) render_sky(view, view_projection, lighting);
    if (!transparent_.empty()) {
        lit_.use();
        bound = nullptr;
        gl.Enable(GL_BLEND);
        gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        gl.DepthMask(GL_FALSE);
        // Back to front as they are; only neighbours in that order share a draw.
        order_ = transparent_;
        draw_runs(items, same_draw, material);
        gl.DepthMask(GL_TRUE);
        gl.Disable(GL_BLEND);
    }
    if (count_fragments_) gl.EndQuery(GL_SAMPLES_PASSED);
    cull(0);
    gl.FrontFace(GL_CCW);
    gl.BindVertexArray(0);
}

void SceneRenderer::set_clouds(const std::uint8_t* rgba, int size) {
    clouds_.create(size, size, 4, rgba, true, true, true);
}

void SceneRenderer::render_sky(const View& view, const Mat4& view_projection,
                               const Lighting& lighting) {
    const Vec3 sun = lighting.direction.normalized() * -1.0f;
    for (ShaderProgram* p : {&sky_, &sky_plain_}) {
        p->use();
        p->set("u_inverse_view_projection", view_projection.inverse());
        p->set("u_camera", view.position);
        p->set("u_zenith", lighting.zenith);
        p->set("u_fog_color", lighting.fog_color);
        p->set("u_sun_glow", lighting.color * (lighting.intensity * 0.5f));
        p->set("u_sun", sun);
        p->set("u_sun_color", Vec3{1.0f, 0.98f, 0.9f});
        // No cloud picture yet: a clear sky.
        p->set("u_cloud_height", clouds_.id() != 0 ? 500.0f : -1.0f);
        p->set("u_clouds", 2);
        p->set("u_cells", float(kSkyColumns), float(kSkyRows));
    }
    (clouds_.id() != 0 ? clouds_ : white_).bind(2);
    gl.ActiveTexture(GL_TEXTURE0);
    // Depth untouched: the far plane is where the cleared depth already is.
    gl.DepthMask(GL_FALSE);
    gl.BindVertexArray(sky_vertex_array_);
    // Only the rows of cells around the sun draw its disc; the rest of the sky only blends
    // the colours its cells' corners worked out.
    int first = 0, last = -1;
    const Vec3 clip = view_projection.transform_point(sun) - view_projection.transform_point({});
    const float w = view_projection.at(3, 0) * sun.x + view_projection.at(3, 1) * sun.y +
                    view_projection.at(3, 2) * sun.z;
    if (w > 0) {
        // The disc's radius (with its soft rim and a cell to spare) in rows.
        const float radius = 0.045f * view.projection.at(1, 1);
        const float y = clip.y / w;
        first = std::max(0, static_cast<int>(std::floor((y - radius + 1) * 0.5f * kSkyRows)) - 1);
        last = std::min(kSkyRows - 1,
                        static_cast<int>(std::floor((y + radius + 1) * 0.5f * kSkyRows)) + 1);
    }
    // The rows wholly under the horizon (and under the sun's) show no clouds and little
    // change from row to row, and the ground hides them about always: they go as one row of
    // tall cells, which spares the driver some 2000 triangles of a street's sky.
    int under = 0;
    const Mat4 inverse = view_projection.inverse();
    const int below_sun = last < first ? kSkyRows : first;
    while (under < below_sun) {
        const float y = float(under + 1) / kSkyRows * 2 - 1;
        if (unproject(inverse, {-1, y, 1}).y >= view.position.y ||
            unproject(inverse, {1, y, 1}).y >= view.position.y)
            break;
        ++under;
    }
    auto draw = [&](ShaderProgram& program, std::size_t offset, int cells) {
        program.use();
        gl.DrawElements(GL_TRIANGLES, cells * 6, GL_UNSIGNED_SHORT,
                        reinterpret_cast<const void*>(offset * 6 * 2));
        ++draw_calls_;
        triangles_ += 2L * cells;
    };
    auto rows = [&](ShaderProgram& program, int from, int to) {
        from = std::max(from, under > 1 ? under : 0);
        if (to < from) return;
        draw(program, std::size_t(from) * kSkyColumns, (to - from + 1) * kSkyColumns);
    };
    if (under > 1) draw(sky_plain_, std::size_t(kSkyRows + under - 1) * kSkyColumns, kSkyColumns);
    if (last < first) {
        rows(sky_plain_, 0, kSkyRows - 1);
    } else {
        rows(sky_plain_, 0, first - 1);
        rows(sky_, first, last);
        rows(sky_plain_, last + 1, kSkyRows - 1);
    }
    gl.DepthMask(GL_TRUE);
}

std::uint32_t SceneRenderer::mesh_name(const GpuMesh* m) {
    return m ? m->vertex_array() : 0;
}

std::uint32_t SceneRenderer::texture_name(const Texture* t) {
    return t ? t->id() : 0;
}

bool SceneRenderer::same_draw(const Item& a, const Item& b) {
    return a.mesh == b.mesh && a.texture == b.texture && a.uv == b.uv && a.facing == b.facing &&
           a.uv_scale[0] == b.uv_scale[0] && a.uv_scale[1] == b.uv_scale[1] &&
           a.uv_offset[0] == b.uv_offset[0] && a.uv_offset[1] == b.uv_offset[1];
}

void SceneRenderer::draw_runs(const std::vector<Item>& items,
                              bool (*same)(const Item&, const Item&),
                              const std::function<void(const Item&)>& material) {
    if (order_.empty()) return;
    instances_.resize(order_.size());
    for (std::size_t k = 0; k < order_.size(); ++k) {
        const Item& item = items[order_[k]];
        Instance& in = instances_[k];
        std::copy(item.model.m.begin(), item.model.m.end(), in.model);
        const Mat4 normal = item.model.inverse().transposed();
        for (int c = 0; c < 3; ++c) {
            for (int r = 0; r < 3; ++r) in.normal[c * 4 + r] = normal.at(r, c);
            in.normal[c * 4 + 3] = 0;
        }
        std::copy(item.color, item.color + 4, in.color);
        in.scale_tile[0] = item.object_scale.x;
        in.scale_tile[1] = item.object_scale.y;
        in.scale_tile[2] = item.object_scale.z;
        in.scale_tile[3] = item.tile;
        in.extra[0] = item.emission;
        in.extra[1] = in.extra[2] = in.extra[3] = 0;
    }
    gl.BindBuffer(GL_ARRAY_BUFFER, instance_buffer_);
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(Instance)),
                  instances_.data(), GL_STREAM_DRAW);
    for (std::size_t k = 0; k < order_.size();) {
        const Item& first = items[order_[k]];
        std::size_t e = k + 1;
        while (e < order_.size() && same(first, items[order_[e]])) ++e;
        material(first);
        cull(from_light_ && !first.mesh->closed() ? 0 : first.facing);
        gl.BindVertexArray(first.mesh->vertex_array());
        gl.BindBuffer(GL_ARRAY_BUFFER, instance_buffer_);
        constexpr auto stride = static_cast<GLsizei>(sizeof(Instance));
        for (GLuint a = 0; a < kInstanceVec4s; ++a) {
            gl.EnableVertexAttribArray(kFirstInstanceAttribute + a);
            gl.VertexAttribPointer(kFirstInstanceAttribute + a, 4, GL_FLOAT, GL_FALSE, stride,
                                   reinterpret_cast<const void*>(k * sizeof(Instance) + a * 16));
            gl.VertexAttribDivisor(kFirstInstanceAttribute + a, 1);
        }
        auto draw = [&](std::int32_t from, std::int32_t indices) {
            first.mesh->draw_instanced(static_cast<int>(e - k), from, indices);
            const long triangles = indices / 3 * static_cast<long>(e - k);
            binning_.drew(triangles);
            triangles_ += triangles;
            ++draw_calls_;
        };
        if (first.sections != nullptr && e - k == 1) {
            // The pieces in view, in as few draws as their order allows: a draw goes on over
            // a few pieces out of view, since the driver drops their triangles for less than
            // another draw costs.
            std::int32_t from = 0, end = -1;
            for (const Section& piece : *first.sections) {
                if (!visible(pass_matrix_, piece.min, piece.max)) continue;
                if (end >= 0 && piece.first - end > kBridgedIndices) {
                    draw(from, end - from);
                    end = -1;
                }
                if (end < 0) from = piece.first;
                end = piece.first + piece.count;
            }
            if (end > from) draw(from, end - from);
        } else {
            draw(0, first.mesh->index_count());
        }
        k = e;
    }
}

}  // namespace fl::render
