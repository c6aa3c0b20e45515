#pragma once
// The component registry of the game's scenes: every component a scene file may hold, the
// handlers its buttons may call and the procedures that make content from assets.
#include <functional>
#include <memory>
#include <string>

#include "engine/component_registry.hpp"

namespace fl {

const ComponentRegistry& game_registry();

// A shared asset (the catalogue, the city's roads): written by its name, never copied.
template <class T, class C>
ComponentRegistry::Field shared_asset_field(const char* field, std::shared_ptr<T> C::*member,
                                            const char* name,
                                            std::function<std::shared_ptr<T>()> get) {
    return {field,
            [member, name, get](const Behaviour& b, SceneWriteContext&) -> SceneJson {
                const auto& v = static_cast<const C&>(b).*member;
                if (!v) return nullptr;
                if (v != get())
                    throw FieldError(std::string("holds something other than the shared ") + name);
                return name;
            },
            [member, name, get](Behaviour& b, const SceneJson& j, SceneReadContext&) {
                auto& v = static_cast<C&>(b).*member;
                if (j.is_null()) {
                    v = nullptr;
                } else if (j.is_string() && j.get<std::string>() == name) {
                    v = get();
                } else {
                    throw FieldError(std::string("expected \"") + name + "\" or null");
                }
            }};
}

// Addresses a component takes from the game's links file: written "links.json" (null where it
// holds none), never copied, so one edit there reaches every scene. `from_file` gives them as
// the file has them, `same` compares two sets.
template <class C, class V>
ComponentRegistry::Field links_file_field(const char* field, V C::*member,
                                          std::function<V(const Behaviour&)> from_file,
                                          std::function<bool(const V&, const V&)> same) {
    return {field,
            [member, from_file, same](const Behaviour& b, SceneWriteContext&) -> SceneJson {
                const V& v = static_cast<const C&>(b).*member;
                if (same(v, V{})) return nullptr;
                if (same(v, from_file(b))) return "links.json";
                throw FieldError("addresses of no links file (a file names \"links.json\")");
            },
            [member, from_file](Behaviour& b, const SceneJson& j, SceneReadContext&) {
                V& v = static_cast<C&>(b).*member;
                if (j.is_null())
                    v = V{};
                else if (j == "links.json")
                    v = from_file(b);
                else
                    throw FieldError("expected \"links.json\" (the game's links file) or null");
            }};
}

// The registry's parts, one per area of the game (component_registry_*.cpp).
void register_engine_components(ComponentRegistry& r);
void register_frontend_components(ComponentRegistry& r);
void register_ads_components(ComponentRegistry& r);
void register_level_components(ComponentRegistry& r);
void register_garage_components(ComponentRegistry& r);

}  // namespace fl
