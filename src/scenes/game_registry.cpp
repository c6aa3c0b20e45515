/*
 * Builds the one component registry the scenes share, filled by each subsystem's register function
 * and then given its sources of shapes, vehicle meshes and vehicle materials.
 */
#include "scenes/game_registry.hpp"

#include "scenes/city_props.hpp"
#include "scenes/vehicle_model.hpp"

namespace fl {

const ComponentRegistry& game_registry() {
    // The lambda runs on the first call only; later calls return the same object, so the reference
    // stays valid until the program's statics are destroyed.
    static const ComponentRegistry registry = [] {
        ComponentRegistry r;
        register_engine_components(r);
        register_frontend_components(r);
        register_ads_components(r);
        register_level_components(r);
        register_garage_components(r);
        // The same shape meshes the builders in code share, so renderers batch alike.
        r.shape_source = [](MeshShape s) { return CityProps::shape(s); };
        r.add_mesh_source("vehicle", {VehicleModel::named_mesh, VehicleModel::mesh_name,
                                      VehicleModel::names_mesh});
        r.add_material_source("vehicle",
                              {VehicleModel::named_material, VehicleModel::material_name});
        return r;
    }();
    return registry;
}

}  // namespace fl
