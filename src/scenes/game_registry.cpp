#include "scenes/game_registry.hpp"

#include "scenes/city_props.hpp"

namespace fl {

const ComponentRegistry& game_registry() {
    static const ComponentRegistry registry = [] {
        ComponentRegistry r;
        register_engine_components(r);
        register_frontend_components(r);
        register_ads_components(r);
        register_level_components(r);
        register_garage_components(r);
        register_scene_procedures(r);
        // The same shape meshes the builders in code share, so renderers batch alike.
        r.shape_source = [](MeshShape s) { return CityProps::shape(s); };
        return r;
    }();
    return registry;
}

}  // namespace fl
