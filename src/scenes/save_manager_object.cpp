/*
 * Creates the SaveManager object with the shared catalogue on its SaveLoad, and marks it as built
 * by "save_manager".
 */
#include "scenes/save_manager_object.hpp"

#include "engine/component_registry.hpp"
#include "engine/runtime.hpp"
#include "state/catalogue.hpp"
#include "state/save_load.hpp"

namespace fl {

GameObject* make_save_manager(Runtime& rt) {
    GameObject* o = rt.create("SaveManager");
    o->add<SaveLoad>()->carData = Catalogue::shared();
    ComponentRegistry::mark_built_by(o, "save_manager");
    return o;
}

}  // namespace fl
