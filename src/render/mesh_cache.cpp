/*
 * Finds or builds the GPU copy of a mesh. Meshes with a built-in shape share one copy per shape,
 * made on first use, while custom ones are looked up by address and uploaded again when their
 * version differs. Both routes take their geometry from to_mesh_data. Custom entries hold only
 * weak references, so the cache keeps no mesh alive, and collect has to run now and then to free
 * the copies left behind.
 */
#include "render/mesh_cache.hpp"

#include <algorithm>

namespace fl::render {

MeshData MeshCache::to_mesh_data(const Mesh& mesh) {
    switch (mesh.shape) {
        case MeshShape::Box:
            return MeshData::box();
        case MeshShape::Sphere:
            return MeshData::sphere();
        case MeshShape::Cylinder:
            return MeshData::cylinder();
        case MeshShape::Capsule:
            return MeshData::capsule();
        case MeshShape::Plane:
            return MeshData::plane();
        case MeshShape::Quad:
            return MeshData::quad();
        case MeshShape::Custom:
            break;
    }
    MeshData out;
    out.solid = mesh.solid;
    const std::size_t n = mesh.positions.size();
    std::vector<Vec3> normals(n);
    // Normals count only when there is one per position; otherwise the whole set is computed.
    bool have_normals = mesh.normals.size() == n;
    if (!have_normals) {
        // Area-weighted face normals summed at each corner.
        for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
            auto a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
            if (a >= n || b >= n || c >= n) continue;
            const Vec3& pa = mesh.positions[a];
            const Vec3& pb = mesh.positions[b];
            const Vec3& pc = mesh.positions[c];
            // The cross product is twice the triangle's area long, so summing it unnormalised lets
            // large faces weigh more.
            Vec3 fn = (pb - pa).cross(pc - pa);
            for (auto k : {a, b, c}) normals[k] = normals[k] + Vec3{fn.x, fn.y, fn.z};
        }
    }
    out.vertices.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Vec3& p = mesh.positions[i];
        Vec3 nn = have_normals ? Vec3{mesh.normals[i].x, mesh.normals[i].y, mesh.normals[i].z}
                               : normals[i].normalized();
        Vec2 uv = i < mesh.uvs.size() ? mesh.uvs[i] : Vec2{};
        out.add_vertex({p.x, p.y, p.z}, nn, uv.x, uv.y);
        if (i < mesh.colors.size()) {
            const Color& c = mesh.colors[i];
            auto& v = out.vertices.back();
            v.r = c.r;
            v.g = c.g;
            v.b = c.b;
            v.a = c.a;
        }
        // Alpha above 1 carries the flags (see MeshData::Vertex).
        const float glow = i < mesh.glow.size() ? std::clamp(mesh.glow[i], 0.0f, 1.0f) : 0.0f;
        // Own colour gives 2.5, or 3 + glow if it also glows; glow alone gives 1 + glow. A glow of
        // 0.4 thus becomes 3.4 or 1.4. This replaces the alpha copied from the mesh's colour.
        if (i < mesh.own_color.size() && mesh.own_color[i] != 0)
            out.vertices.back().a = glow > 0 ? 3 + glow : 2.5f;
        else if (glow > 0)
            out.vertices.back().a = 1 + glow;
    }
    out.indices.reserve(mesh.indices.size());
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        auto a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
        // Triangles that point past the last vertex are dropped, as they were for the normals.
        if (a < n && b < n && c < n) out.add_triangle(a, b, c);
    }
    return out;
}

const GpuMesh* MeshCache::get(const MeshPtr& mesh) {
    if (!mesh) return nullptr;
    if (mesh->shape != MeshShape::Custom) {
        auto& slot = shapes_[static_cast<std::size_t>(mesh->shape)];
        if (!slot) slot = std::make_unique<GpuMesh>(to_mesh_data(*mesh));
        return slot.get();
    }
    auto it = custom_.find(mesh.get());
    if (it != custom_.end()) {
        auto owner = it->second.owner.lock();
        // The address alone proves nothing: lock gives null once the old mesh is gone, which
        // differs from the live one passed in.
        if (owner != mesh) {
            // A new mesh at a freed one's address.
            custom_.erase(it);
            it = custom_.end();
        } else if (it->second.version != mesh->version) {
            // Uploads into the same GpuMesh, so pointers returned earlier still refer to this
            // entry.
            it->second.gpu.upload(to_mesh_data(*mesh));
            it->second.version = mesh->version;
        }
    }
    if (it == custom_.end()) {
        Custom c;
        c.owner = mesh;
        c.version = mesh->version;
        c.gpu.upload(to_mesh_data(*mesh));
        it = custom_.emplace(mesh.get(), std::move(c)).first;
    }
    // An empty mesh gives null, so callers must check. Otherwise the pointer survives later
    // insertions, since unordered_map does not move its elements, but not the erasure of its
    // entry.
    return it->second.gpu.index_count() > 0 ? &it->second.gpu : nullptr;
}

void MeshCache::collect() {
    std::erase_if(custom_, [](const auto& kv) { return kv.second.owner.expired(); });
}

}  // namespace fl::render
