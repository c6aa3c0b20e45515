#include "render/static_batch.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "engine/mesh.hpp"
#include "render/mesh_cache.hpp"

namespace fl::render {

namespace {

// Blocks of this size (metres): about the drivable city's width, so the city is drawn in one
// draw per look. Blocks of 300 m culled the districts behind the camera, but a long street
// of the first level then took 113 draws instead of 75, for no less time.
constexpr float kBlock = 600;
// A large merged mesh goes in districts of this size (metres), each pass drawing those in its
// view: of the city's biggest mesh a street sees a third, and the shadows' reach less.
constexpr float kDistrict = 75;

using Item = SceneRenderer::Item;

// Texture coordinates as the lit shader makes them from the object's own axes.
void bake_uv(const Item& item, const MeshData::Vertex& v, float& u, float& w) {
    u = v.u;
    w = v.v;
    const Vec3 s = item.object_scale;
    if (item.uv == Item::Uv::Tiled) {
        const Vec3 p{v.px * s.x / item.tile, v.py * s.y / item.tile, v.pz * s.z / item.tile};
        const Vec3 n{std::fabs(v.nx), std::fabs(v.ny), std::fabs(v.nz)};
        if (n.y > 0.5f) {
            u = p.x;
            w = p.z;
        } else if (n.x > 0.5f) {
            u = p.z;
            w = -p.y;
        } else {
            u = p.x;
            w = -p.y;
        }
    } else if (item.uv == Item::Uv::AcrossAlong) {
        u = v.px + 0.5f;
        w = v.pz * s.z / std::max(s.x, 0.001f);
    }
    u = u * item.uv_scale[0] + item.uv_offset[0];
    w = w * item.uv_scale[1] + item.uv_offset[1];
}

}  // namespace

void StaticBatch::clear() {
    meshes_.clear();
    items_.clear();
    solids_.clear();
    sections_.clear();
    merged_parts_ = 0;
}

void StaticBatch::build(const std::vector<Part>& parts) {
    clear();
    // What a merged mesh shares: its block and everything the draw sets for all of it.
    // The texture by its driver's name first: the merged meshes come out in the same order
    // whatever addresses the textures got.
    using Key = std::tuple<int, int, std::uint32_t, const Texture*, float, bool, bool>;
    std::map<Key, MeshData> merged;
    std::map<Key, Item> looks;
    std::map<Key, std::vector<SceneRenderer::Bounds>> solids;
    // Each geometry with whether it is closed: closed parts merge apart from the rest, so
    // their merged meshes are closed too and their back faces can be left out.
    std::map<const Mesh*, std::pair<MeshData, bool>> geometry;
    for (const Part& part : parts) {
        const Item& item = part.item;
        if (item.mesh == nullptr || part.mesh == nullptr || item.color[3] < 0.999f) {
            if (item.mesh != nullptr) items_.push_back(item);
            continue;
        }
        auto g = geometry.find(part.mesh);
        if (g == geometry.end()) {
            MeshData data = MeshCache::to_mesh_data(*part.mesh);
            const bool closed = data.outside_only();
            g = geometry.emplace(part.mesh, std::make_pair(std::move(data), closed)).first;
        }
        const MeshData& src = g->second.first;
        const bool closed = g->second.second;
        const Vec3 centre =
            item.model.transform_point((item.mesh->bounds_min() + item.mesh->bounds_max()) * 0.5f);
        // Whatever lies flat on the ground never goes into the shadow map, merged or not.
        const bool shadow = item.cast_shadow && !SceneRenderer::flat(item);
        const Key key{int(std::floor(centre.x / kBlock)),
                      int(std::floor(centre.z / kBlock)),
                      item.texture ? item.texture->id() : 0u,
                      item.texture,
                      item.emission,
                      shadow,
                      closed};
        MeshData& out = merged[key];
        if (!looks.count(key)) {
            Item look = item;
            look.model = Mat4::identity();
            look.uv = Item::Uv::Mesh;
            look.uv_scale[0] = look.uv_scale[1] = 1;
            look.uv_offset[0] = look.uv_offset[1] = 0;
            look.object_scale = {1, 1, 1};
            look.tile = 1;
            look.color[0] = look.color[1] = look.color[2] = look.color[3] = 1;
            look.cast_shadow = shadow;
            looks.emplace(key, look);
        }
        const Mat4 normal = item.model.inverse().transposed();
        const auto base = static_cast<std::uint32_t>(out.vertices.size());
        for (const auto& v : src.vertices) {
            float u = 0, w = 0;
            bake_uv(item, v, u, w);
            out.add_vertex(item.model.transform_point({v.px, v.py, v.pz}),
                           normal.transform_direction({v.nx, v.ny, v.nz}).normalized(), u, w);
            auto& added = out.vertices.back();
            added.r = item.color[0] * v.r;
            added.g = item.color[1] * v.g;
            added.b = item.color[2] * v.b;
            added.a = item.color[3] * v.a;
        }
        // A mirroring transform turns the faces inside out: wound back, they face out again.
        const bool mirrored = item.model.determinant3() < 0;
        for (std::size_t i = 0; i + 2 < src.indices.size(); i += 3)
            out.add_triangle(base + src.indices[i], base + src.indices[mirrored ? i + 2 : i + 1],
                             base + src.indices[mirrored ? i + 1 : i + 2]);
        if (closed) solids[key].push_back(SceneRenderer::world_bounds(item));
        ++merged_parts_;
    }
    for (auto& [key, data] : merged) {
        std::vector<SceneRenderer::Section> districts;
        if (data.indices.size() >= 3 * MeshData::kDistrictTriangles)
            districts = data.split_into_districts(kDistrict);
        meshes_.push_back(std::make_unique<GpuMesh>(data));
        Item item = looks.at(key);
        item.mesh = meshes_.back().get();
        if (districts.size() > 1) {
            sections_.push_back(
                std::make_unique<std::vector<SceneRenderer::Section>>(std::move(districts)));
            item.sections = sections_.back().get();
        }
        if (auto b = solids.find(key); b != solids.end()) {
            solids_.push_back(std::make_unique<std::vector<SceneRenderer::Bounds>>(b->second));
            item.parts = solids_.back().get();
        }
        items_.push_back(item);
    }
}

}  // namespace fl::render
