#pragma once

#include <string>
#include <vector>

#include "render/mesh_data.hpp"

namespace fl {
class Outskirts;
}

namespace fl::render {

/// The geometry of the city beyond its streets, in world space: a tree line where the open
/// ground ends, outer blocks of buildings with their roofs, a bay on the near side of the
/// streets' lowest z, and hills rising toward the horizon on ground that reaches past the
/// cameras' far plane. Nothing of it lies within the open band around the streets.
class OutskirtsBuilder {
  public:
    struct Layer {
        std::string texture;  // a material texture name; empty for plain vertex colours
        MeshData mesh;
    };

    /// One layer per look, so each is a single draw.
    static std::vector<Layer> build(const Outskirts& outskirts);
};

}  // namespace fl::render
