#pragma once

#include <memory>
#include <string>
#include <vector>

#include "render/mesh_cache.hpp"
#include "render/scene_renderer.hpp"
#include "render/static_batch.hpp"
#include "render/texture_library.hpp"

namespace fl {
class Runtime;
class Camera;
class MeshRenderer;
class Material;
struct Mat4;
}  // namespace fl

namespace fl::render {

/// Draws the runtime's 3D render model: every active mesh renderer, seen by every enabled
/// camera in depth order, lit by the scene's directional light.
class WorldRenderer {
  public:
    bool init(ShaderProgram::Dialect dialect, int shadow_map_size, std::string& error);

    /// Draws all cameras into the current frame buffer of `width` x `height` pixels. When no
    /// camera is enabled the frame is cleared to black. Returns the number of cameras drawn.
    int draw(Runtime& runtime, int width, int height);

    /// The view and projection a camera draws with (the runtime's axes are left-handed,
    /// +z forward; GL looks down -z).
    static SceneRenderer::View camera_view(const Camera& camera, int width, int height);

    TextureLibrary& textures() { return textures_; }
    const SceneRenderer& scene() const { return scene_; }
    SceneRenderer& scene() { return scene_; }

    /// What the scene renderer draws for `r`, in its own material or in `instead`; false for
    /// a mesh that cannot be drawn.
    bool make_item(MeshRenderer& r, SceneRenderer::Item& item, const Material* instead = nullptr);
    std::size_t items_last_frame() const { return items_.size(); }

  private:
    void collect(Runtime& runtime);
    SceneRenderer::Lighting lighting(Runtime& runtime) const;

    SceneRenderer scene_;
    MeshCache meshes_;
    TextureLibrary textures_;
    std::vector<SceneRenderer::Item> items_;
    void build_outskirts(Runtime& runtime);

    StaticBatch batch_;
    // The city beyond its streets, made when a scene with outskirts appears.
    std::vector<std::unique_ptr<GpuMesh>> outskirts_meshes_;
    std::vector<std::unique_ptr<std::vector<SceneRenderer::Section>>> outskirts_districts_;
    std::vector<SceneRenderer::Item> outskirts_;
    std::vector<MeshRenderer*> statics_, batched_;
    int frames_ = 0;
};

}  // namespace fl::render
