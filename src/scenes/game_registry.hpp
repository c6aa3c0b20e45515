#pragma once
// The component registry of the game's scenes: every component a scene file may hold, the
// handlers its buttons may call and the procedures that make content from assets.
#include "engine/component_registry.hpp"

namespace fl {

const ComponentRegistry& game_registry();

// The registry's parts, one per area of the game (component_registry_*.cpp).
void register_engine_components(ComponentRegistry& r);
void register_frontend_components(ComponentRegistry& r);
void register_ads_components(ComponentRegistry& r);
void register_level_components(ComponentRegistry& r);
void register_scene_procedures(ComponentRegistry& r);

}  // namespace fl
