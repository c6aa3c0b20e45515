#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/mesh.hpp"
#include "render/gpu_mesh.hpp"

namespace fl::render {

/// GPU copies of the runtime's meshes: one per procedural shape, one per custom mesh (made
/// again when its version changes, dropped when the mesh is gone).
class MeshCache {
  public:
    const GpuMesh* get(const MeshPtr& mesh);
    /// Frees the copies of meshes nobody holds any more.
    void collect();

    /// CPU geometry for a mesh, with smooth normals made up when the mesh has none.
    static MeshData to_mesh_data(const Mesh& mesh);

  private:
    struct Custom {
        std::weak_ptr<Mesh> owner;
        std::uint64_t version = 0;
        GpuMesh gpu;
    };
    std::array<std::unique_ptr<GpuMesh>, 7> shapes_{};
    std::unordered_map<const Mesh*, Custom> custom_;
};

}  // namespace fl::render
