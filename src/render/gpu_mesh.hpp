#pragma once

#include <cstdint>

#include "render/mesh_data.hpp"

namespace fl::render {

/// A mesh uploaded to the GPU: vertex array, vertex buffer and 32-bit index buffer.
/// Attribute 0 position, 1 normal, 2 texture coordinate, 13 colour.
class GpuMesh {
  public:
    GpuMesh() = default;
    explicit GpuMesh(const MeshData& data);
    ~GpuMesh();
    GpuMesh(const GpuMesh&) = delete;
    GpuMesh& operator=(const GpuMesh&) = delete;
    GpuMesh(GpuMesh&& other) noexcept;
    GpuMesh& operator=(GpuMesh&& other) noexcept;

    void upload(const MeshData& data);
    void draw() const;
    /// Draws `count` copies of the triangles in `indices` indices from `first` (all of them
    /// by default); the caller has bound the mesh's vertex array and pointed its per-copy
    /// attributes at the copies' data.
    void draw_instanced(int count, std::int32_t first = 0, std::int32_t indices = -1) const;
    std::uint32_t vertex_array() const { return vao_; }
    std::int32_t index_count() const { return index_count_; }
    Vec3 bounds_min() const { return min_; }
    Vec3 bounds_max() const { return max_; }
    /// Closed or solid (see MeshData): its back faces need not be drawn.
    bool outside_only() const { return outside_only_; }
    /// Closed (see MeshData::closed): its front faces alone make its whole outline.
    bool closed() const { return closed_; }

  private:
    void release();

    std::uint32_t vao_ = 0, vbo_ = 0, ibo_ = 0;
    std::int32_t index_count_ = 0;
    Vec3 min_{}, max_{};
    bool outside_only_ = false;
    bool closed_ = false;
};

}  // namespace fl::render
