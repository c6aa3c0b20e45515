#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/handle.hpp"
#include "engine/part_picture.hpp"
#include "render/scene_renderer.hpp"
#include "render/texture.hpp"

namespace fl {
class Runtime;
class GameObject;
}  // namespace fl

namespace fl::render {

class WorldRenderer;

/// The pictures of the scene's PartPicture components: each is drawn into a texture of its
/// own, and drawn again only when what it shows has changed, so a chooser that stays open
/// costs a comparison per picture and frame.
class PartPictures {
  public:
    static constexpr int kSize = 256;  // pixels; shown smaller, smoothed by the mipmaps

    PartPictures() = default;
    ~PartPictures();
    PartPictures(const PartPictures&) = delete;
    PartPictures& operator=(const PartPictures&) = delete;

    /// Brings the pictures that are shown up to date. Call before the frame is drawn.
    void draw(Runtime& runtime, WorldRenderer& world);
    /// The picture to show for `p`, or null while it has none (nothing to draw yet).
    const Texture* texture(const PartPicture& p) const;

    int drawn() const { return drawn_; }  // pictures drawn since the start

  private:
    struct Slot {
        Handle<PartPicture> owner;
        Texture color;
        std::uint32_t depth = 0, framebuffer = 0;
        std::uint64_t signature = 0;
        bool ready = false;
    };
    bool collect(const PartPicture& p, WorldRenderer& world);
    void gather(GameObject& o, const PartPicture& p, WorldRenderer& world, const Mat4& to_subject,
                bool is_subject);
    bool make_target(Slot& slot);
    void render(Slot& slot, const PartPicture& p, WorldRenderer& world);
    static void release(Slot& slot);

    std::unordered_map<const PartPicture*, Slot> slots_;
    std::vector<SceneRenderer::Item> items_;
    int drawn_ = 0;
};

}  // namespace fl::render
