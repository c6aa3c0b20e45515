#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "render/texture.hpp"

namespace fl::render {

/// The textures and UI sprites the game names, painted in code on first use.
///
/// Material textures (how they map onto a mesh in brackets):
///   "asphalt", "grass", "sidewalk", "brick", "concrete", "sand", "water", "wood", "metal",
///   "checker" [tiled by metres, in the object's own axes];
///   "road" (two lanes, dashed centre line, solid edges), "crosswalk" [stretched across the
///   object's x, repeating along its z];
///   "building", "windows", "shop" (facades with a window grid), "facade_glass",
///   "facade_flats", "facade_brick", "facade_stone" (other facades, same 6 m tile), "roof"
///   [tiled by metres];
///   "marker" (glowing ring), "coin", "taxi_sign", "glass", "gradient", wheel faces "rim_steel",
///   "rim_spokes", "rim_chrome", "rim_gold", "rim_sport", "rim_sport_black", "rim_gold_spoke"
///   (for a cylinder's caps), see-through decals "decal_stripes", "decal_band", "decal_dots",
///   "decal_flames", "decal_stars", whole liveries "decal_checker", "decal_flame" [the mesh's
///   own uv]; "clouds" (the sky's see-through cloud layer).
/// Sprites (white on transparent, tinted by the image colour): "circle", "ring", "rounded",
///   "arrow_left", "arrow_right", "arrow_up", "arrow_down", "steering_wheel", "pedal",
///   "pause", "play", "home", "restart", "next", "settings", "music", "sound", "coin", "star",
///   "lock", "check", "close", "car", "video", "hand", "tilt", "gradient", "shadow".
class TextureLibrary {
  public:
    enum class Mapping { MeshUv, Tiled, AcrossAlong };

    struct Entry {
        Texture texture;
        Mapping mapping = Mapping::MeshUv;
        float tile = 1;      // metres per repeat for Tiled
        bool alpha = false;  // has see-through texels: drawn with blending
    };

    /// Null for an unknown name (drawn in plain colour), reported once through `unknown()`.
    const Entry* material_texture(const std::string& name);
    const Texture* sprite(const std::string& name);

    /// Names asked for that the library cannot paint.
    const std::set<std::string>& unknown() const { return unknown_; }

    /// CPU painting, exposed for tests. Empty when the name is unknown.
    static std::vector<std::uint8_t> paint_material(const std::string& name, int& size,
                                                    Mapping& mapping, float& tile, bool& alpha);
    static std::vector<std::uint8_t> paint_sprite(const std::string& name, int size);

  private:
    std::map<std::string, std::unique_ptr<Entry>> materials_;
    std::map<std::string, std::unique_ptr<Texture>> sprites_;
    std::set<std::string> unknown_;
};

}  // namespace fl::render
