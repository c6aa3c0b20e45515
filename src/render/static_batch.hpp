#pragma once

#include <memory>
#include <vector>

#include "render/gpu_mesh.hpp"
#include "render/scene_renderer.hpp"

namespace fl {
struct Mesh;
}

namespace fl::render {

/// The parts of a scene that never move, switch or change, merged into a few large meshes:
/// one per block of the city and look (texture, light, shadow), in world space, with each
/// part's colour and the texture coordinates the shader would have made baked in. Built once when
/// such a scene appears; see-through parts stay as they are, since they are drawn in depth order.
class StaticBatch {
  public:
    struct Part {
        SceneRenderer::Item item;
        const Mesh* mesh = nullptr;  // the geometry behind item.mesh
    };

    void build(const std::vector<Part>& parts);
    void clear();

    /// The merged meshes and the parts left as they were.
    const std::vector<SceneRenderer::Item>& items() const { return items_; }
    std::size_t merged_parts() const { return merged_parts_; }

  private:
    std::vector<std::unique_ptr<GpuMesh>> meshes_;
    std::vector<SceneRenderer::Item> items_;
    // Each merged closed mesh's parts, which its item points to.
    std::vector<std::unique_ptr<std::vector<SceneRenderer::Bounds>>> solids_;
    // The districts of each merged mesh drawn in pieces.
    std::vector<std::unique_ptr<std::vector<SceneRenderer::Section>>> sections_;
    std::size_t merged_parts_ = 0;
};

}  // namespace fl::render
