#pragma once
// A material: colour, main texture and named float properties. Renderers share the asset
// until something asks for its own instance.
#include <map>
#include <memory>
#include <string>

#include "engine/color.hpp"

namespace fl {

class Material {
  public:
    Material() = default;
    explicit Material(std::string name_, Color c = Color::white())
        : name(std::move(name_)), color(c) {}

    std::string name;
    Color color = Color::white();
    std::string main_texture;  // texture name; the renderer knows how to make it
    std::string shader = "Standard";
    std::map<std::string, float> floats;  // e.g. "_Transparency"

    float get_float(const std::string& key, float fallback = 0) const {
        auto it = floats.find(key);
        return it == floats.end() ? fallback : it->second;
    }
    void set_float(const std::string& key, float v) { floats[key] = v; }
    bool has_float(const std::string& key) const { return floats.count(key) != 0; }
};

using MaterialPtr = std::shared_ptr<Material>;

inline MaterialPtr make_material(std::string name, Color c = Color::white(),
                                 std::string texture = "") {
    auto m = std::make_shared<Material>(std::move(name), c);
    m->main_texture = std::move(texture);
    return m;
}

}  // namespace fl
