/*
 * Turns the runtime's components into draw items and hands them to the scene renderer once per
 * camera. A draw gathers the enabled cameras, builds one item list and one set of lighting, then
 * renders every camera from those. Renderers marked static are merged into a batch that is kept
 * from frame to frame, along with the outskirts, until the list of static renderers changes. Items
 * hold plain pointers to meshes, textures and sections owned elsewhere, so those owners have to
 * outlive the items.
 */
#include "render/world_renderer.hpp"

#include <algorithm>

#include "engine/camera.hpp"
#include "engine/light.hpp"
#include "engine/mesh_renderer.hpp"
#include "engine/outskirts.hpp"
#include "engine/runtime.hpp"
#include "render/gl_functions.hpp"
#include "render/outskirts_builder.hpp"

namespace fl::render {

namespace {

// The faded look of an obstacle is a ghost, not gone.
constexpr float kFadedAlpha = 0.22f;

}  // namespace

bool WorldRenderer::init(ShaderProgram::Dialect dialect, int shadow_map_size, std::string& error) {
    return scene_.init(dialect, shadow_map_size, error);
}

SceneRenderer::View WorldRenderer::camera_view(const Camera& camera, int width, int height) {
    const GameObject& o = camera.object();
    SceneRenderer::View view;
    // Position and rotation only: a scale on the camera's object must not stretch the picture.
    Mat4 world = Mat4::trs(o.position(), o.rotation(), Vec3::one());
    // The inverse brings the world into camera space, and the flip turns +z forward into GL's -z:
    // a point 5 ahead goes from z = 5 to z = -5.
    view.view = Mat4::scale({1, 1, -1}) * world.inverse();
    float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    // Keeps the depth range usable whatever the camera says: a near plane of 0 becomes 0.01, and
    // near 0.3 with far 0.1 gives a far plane of 1.3.
    view.projection =
        Mat4::perspective(camera.field_of_view, aspect, std::max(camera.near_clip, 0.01f),
                          std::max(camera.far_clip, camera.near_clip + 1.0f));
    view.position = o.position();
    view.viewport[2] = width;
    view.viewport[3] = height;
    view.clear_color = camera.clear_color_buffer;
    view.clear[0] = camera.background.r;
    view.clear[1] = camera.background.g;
    view.clear[2] = camera.background.b;
    view.clear[3] = 1;
    return view;
}

SceneRenderer::Lighting WorldRenderer::lighting(Runtime& runtime) const {
    SceneRenderer::Lighting l;
    Light* light = nullptr;
    // The first enabled light found lights the whole scene; with none, the defaults of Lighting
    // are returned as they are.
    for (Light* candidate : runtime.find_components<Light>()) {
        if (candidate->enabled()) {
            light = candidate;
            break;
        }
    }
    if (light == nullptr) return l;
    l.direction = light->object().forward();
    l.color = {light->color.r, light->color.g, light->color.b};
    l.intensity = light->intensity;
    Vec3 ambient{light->ambient.r, light->ambient.g, light->ambient.b};
    // One ambient colour is spread into a brighter sky and a darker ground: 0.5 gives 0.575 above
    // and 0.35 below.
    l.sky = ambient * 1.15f;
    l.ground = ambient * 0.7f;
    l.fog_color = {light->fog_color.r, light->fog_color.g, light->fog_color.b};
    l.fog_density = light->fog_density;
    l.shadows = light->shadows;
    l.open_sky = light->sky;
    l.zenith = {light->zenith.r, light->zenith.g, light->zenith.b};
    return l;
}

// A failed mesh lookup returns before the item is touched. On success the item is reset first, so
// nothing from an earlier use is left in it.
bool WorldRenderer::make_item(MeshRenderer& r, SceneRenderer::Item& item, const Material* instead) {
    const GpuMesh* mesh = meshes_.get(r.mesh);
    if (mesh == nullptr) return false;
    item = SceneRenderer::Item{};
    item.mesh = mesh;
    if (r.mesh->far) {
        item.coarse = meshes_.get(r.mesh->far);
        item.coarse_distance = r.mesh->far_distance;
    }
    const GameObject& o = r.object();
    item.model = o.world_matrix();
    item.cast_shadow = r.cast_shadows;
    // The replacement goes first, then the first material slot; further slots are not read. With
    // neither, the item gets the light grey at the end.
    const Material* m = instead ? instead : r.materials.empty() ? nullptr : r.materials[0].get();
    if (m != nullptr) {
        item.color[0] = m->color.r;
        item.color[1] = m->color.g;
        item.color[2] = m->color.b;
        item.color[3] = m->color.a;
        if (m->has_float("_Transparency")) {
            // The property works as an opacity: 1 leaves the material's alpha alone, 0 scales it
            // by 0.22 and 0.5 by 0.61.
            float t = std::clamp(m->get_float("_Transparency"), 0.0f, 1.0f);
            item.color[3] *= kFadedAlpha + (1 - kFadedAlpha) * t;
        }
        if (m->shader == "Unlit") item.emission = 1;
        if (const auto* tex = textures_.material_texture(m->main_texture)) {
            item.texture = &tex->texture;
            item.tile = tex->tile;
            // Mappings other than the mesh's own coordinates also need the object's scale, which
            // is filled in just below.
            item.uv = tex->mapping == TextureLibrary::Mapping::Tiled
                          ? SceneRenderer::Item::Uv::Tiled
                      : tex->mapping == TextureLibrary::Mapping::AcrossAlong
                          ? SceneRenderer::Item::Uv::AcrossAlong
                          : SceneRenderer::Item::Uv::Mesh;
            if (item.uv != SceneRenderer::Item::Uv::Mesh) item.object_scale = o.lossy_scale();
            // See-through texels need blending; an opaque-looking alpha keeps it sorted.
            if (tex->alpha) item.color[3] = std::min(item.color[3], 0.998f);
        }
    } else {
        item.color[0] = item.color[1] = item.color[2] = 0.8f;
    }
    return true;
}

// Rebuilds the item list on every call, but redoes the costly merging only when the set of static
// renderers differs from the one last merged.
void WorldRenderer::collect(Runtime& runtime) {
    items_.clear();
    statics_.clear();
    for (MeshRenderer* r : runtime.find_components<MeshRenderer>()) {
        if (!r->enabled() || !r->mesh) continue;
        // Merged once, drawn from the batch from then on.
        if (r->batch_static) {
            statics_.push_back(r);
            continue;
        }
        SceneRenderer::Item item;
        if (make_item(*r, item)) items_.push_back(item);
    }
    // Compares pointers in order, so enabling, disabling, adding or removing a static renderer
    // triggers a merge. Moving or recolouring one does not, and its batched copy stays as it was.
    if (statics_ != batched_) {
        // A scene with parts that never change appeared (or went): merge them again.
        std::vector<StaticBatch::Part> parts;
        parts.reserve(statics_.size());
        for (MeshRenderer* r : statics_) {
            StaticBatch::Part part;
            if (!make_item(*r, part.item)) continue;
            part.mesh = r->mesh.get();
            parts.push_back(part);
        }
        batch_.build(parts);
        // Remembers the full list, including renderers that make_item refused; otherwise the
        // comparison would differ on each frame and merge again each time.
        batched_ = statics_;
        build_outskirts(runtime);
        std::fprintf(stderr, "batch: %zu statics, %zu merged, %zu items\n", statics_.size(),
                     batch_.merged_parts(), batch_.items().size());
    }
    items_.insert(items_.end(), batch_.items().begin(), batch_.items().end());
    items_.insert(items_.end(), outskirts_.begin(), outskirts_.end());
}

void WorldRenderer::build_outskirts(Runtime& runtime) {
    // The three lists are emptied together because the items point into the other two.
    outskirts_.clear();
    outskirts_meshes_.clear();
    outskirts_districts_.clear();
    for (Outskirts* o : runtime.find_components<Outskirts>()) {
        if (!o->enabled()) continue;
        for (auto& layer : OutskirtsBuilder::build(*o)) {
            // A ring round the city, of which a view takes in a third or so: a large layer
            // goes in districts of an eighth of its width, and each pass draws those it sees.
            auto districts = std::make_unique<std::vector<SceneRenderer::Section>>();
            // Counts three indices to a triangle, so smaller layers skip the split and are drawn
            // whole.
            if (layer.mesh.indices.size() >= 3 * MeshData::kDistrictTriangles) {
                Vec3 lo, hi;
                layer.mesh.bounds(lo, hi);
                *districts =
                    layer.mesh.split_into_districts(std::max(hi.x - lo.x, hi.z - lo.z) / 8);
            }
            // Uploaded after the split, so the buffers hold the mesh as the split left it and the
            // sections match it.
            outskirts_meshes_.push_back(std::make_unique<GpuMesh>(layer.mesh));
            SceneRenderer::Item item;
            // The pointer stays good while the vector grows, since each mesh has its own heap
            // allocation.
            item.mesh = outskirts_meshes_.back().get();
            // A single district would be the whole layer, so the item is left without sections.
            // When there are more, moving the owner into the list leaves the sections where the
            // item points.
            if (districts->size() > 1) {
                item.sections = districts.get();
                outskirts_districts_.push_back(std::move(districts));
            }
            if (const auto* tex = textures_.material_texture(layer.texture))
                item.texture = &tex->texture;
            // Far beyond the shadows' reach, and behind the streets.
            item.cast_shadow = false;
            item.far = true;
            outskirts_.push_back(item);
        }
    }
}

int WorldRenderer::draw(Runtime& runtime, int width, int height) {
    // Runs on every 300th draw, ahead of this frame's mesh lookups, so the items made below take
    // their pointers afterwards.
    if (++frames_ % 300 == 0) meshes_.collect();
    std::vector<Camera*> cameras;
    for (Camera* c : runtime.find_components<Camera>()) {
        if (c->enabled()) cameras.push_back(c);
    }
    // Lower depths draw first and higher ones over them; the stable sort keeps cameras of equal
    // depth in the order they were found.
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    gl.Viewport(0, 0, width, height);
    if (cameras.empty()) {
        gl.ClearColor(0, 0, 0, 1);
        // A clear obeys the depth mask, so with depth writes left off the depth buffer would keep
        // its old contents.
        gl.DepthMask(GL_TRUE);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return 0;
    }
    collect(runtime);
    SceneRenderer::Lighting light = lighting(runtime);
    if (light.open_sky && !scene_.has_clouds()) {
        // Painted on the first sky, so scenes without one never pay for it.
        int size = 0;
        TextureLibrary::Mapping mapping{};
        float tile = 0;
        bool alpha = false;
        auto px = TextureLibrary::paint_material("clouds", size, mapping, tile, alpha);
        if (!px.empty()) scene_.set_clouds(px.data(), size);
    }
    // All cameras share the items and the light. A later one that does not clear its colour draws
    // over the picture of those before it.
    for (std::size_t i = 0; i < cameras.size(); ++i) {
        SceneRenderer::View view = camera_view(*cameras[i], width, height);
        // The lowest camera always starts from a clean frame.
        if (i == 0) view.clear_color = true;
        scene_.render(view, light, items_);
    }
    return static_cast<int>(cameras.size());
}

}  // namespace fl::render
