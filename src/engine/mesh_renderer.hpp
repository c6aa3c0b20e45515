#pragma once
// Draws a mesh with the object's transform. Skinned figures use the same component; their
// bones are child objects moved by animation clips.
#include <vector>

#include "engine/behaviour.hpp"
#include "engine/material.hpp"
#include "engine/mesh.hpp"

namespace fl {

class MeshRenderer : public Behaviour {
  public:
    MeshRenderer() = default;
    MeshRenderer(MeshPtr m, MaterialPtr mat) : mesh(std::move(m)) {
        materials.push_back(std::move(mat));
    }

    MeshPtr mesh;
    std::vector<MaterialPtr> materials;  // shared assets unless made unique
    bool skinned = false;
    bool cast_shadows = true;
    // Set by a scene builder on what never moves, switches or changes its look and no
    // behaviour touches: the renderer may merge it with its neighbours for good.
    bool batch_static = false;

    // The renderer's own copy of its first material (made on first use), like an instance.
    Material& material() {
        if (materials.empty()) materials.push_back(std::make_shared<Material>("Default"));
        if (!own_instance_) {
            materials[0] = std::make_shared<Material>(*materials[0]);
            own_instance_ = true;
        }
        return *materials[0];
    }
    MaterialPtr shared_material() const { return materials.empty() ? nullptr : materials[0]; }
    void set_shared_material(MaterialPtr m) {
        if (materials.empty()) materials.push_back(nullptr);
        materials[0] = std::move(m);
        own_instance_ = false;
    }

  private:
    bool own_instance_ = false;
};

}  // namespace fl
