/*
 * Turns live scene objects into the JSON of a scene file, and that JSON into indented text.
 * SceneWriter::write first numbers the objects and finds those a procedure made, then walks them
 * in order and adds an entry for each that stands on its own, with step marks in between. A
 * Writing object lives for one such call: fields are written through it, and it hands back paths,
 * names or table keys while it gathers the materials and meshes the file must define itself. Those
 * tables therefore go into the result after the walk. An object, field or step that a check
 * refuses ends the write with an exception.
 */
#include "engine/scene_writer.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <typeinfo>

#include "engine/scene_error.hpp"

namespace fl {

namespace {

// Indexed by the numeric value of MeshShape, so the order here must follow the enum's.
const char* const kShapes[] = {"Box", "Sphere", "Cylinder", "Capsule", "Plane", "Quad", "Custom"};

// Compares bytes, not values: -0.0 equals 0.0 under == but differs here, so a transform holding it
// is still written.
template <class T>
bool same_bits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// The state of one write: paths, keys and handler targets are worked out once and then reused. It
// keeps a reference to the object list, which must outlive it.
class Writing : public SceneWriteContext {
  public:
    Writing(const ComponentRegistry& registry, const std::vector<const GameObject*>& objects)
        : registry_(registry), objects_(objects) {
        for (const GameObject* o : objects) {
            in_scene_.insert(o);
            if (!o->parent()) roots_.push_back(o);
        }
    }

    // Builds the path from the root down by recursion through the parents. Siblings sharing a name
    // get an index in child order: children A, B, A become A[0], B and A[1].
    std::string path_of(const GameObject* o) {
        auto it = paths_.find(o);
        if (it != paths_.end()) return it->second;
        // These characters are the path's own syntax, so a name holding one would make the path
        // ambiguous.
        if (o->name.find_first_of("/[]") != std::string::npos || o->name.empty())
            throw SceneError("object '" + o->name +
                             "': a name in a scene file is not empty and has no '/', '[' or ']'");
        const std::vector<const GameObject*>* siblings = &roots_;
        std::vector<const GameObject*> children;
        if (o->parent()) {
            // Children outside the scene are left out, so that an index counts only siblings that
            // belong to it.
            for (const GameObject* c : o->parent()->children())
                if (in_scene_.count(c)) children.push_back(c);
            siblings = &children;
        }
        int same = 0, index = 0;
        for (const GameObject* s : *siblings) {
            // Read before the count goes up, so it is the number of same-named siblings ahead of
            // this one.
            if (s == o) index = same;
            if (s->name == o->name) ++same;
        }
        std::string seg = same > 1 ? o->name + "[" + std::to_string(index) + "]" : o->name;
        std::string p = o->parent() ? path_of(o->parent()) + "/" + seg : seg;
        paths_[o] = p;
        return p;
    }

    SceneJson object_ref(const GameObject* o) override {
        if (!o) return nullptr;
        // A FieldError knows only the problem; write() catches it and adds the object's path and
        // the field.
        if (!in_scene_.count(o))
            throw FieldError("refers to '" + o->name + "', which is not in this scene");
        return path_of(o);
    }

    SceneJson material_ref(const MaterialPtr& m) override {
        if (!m) return nullptr;
        // A material the registry can name is referred to by that name and gets no entry in the
        // file's table.
        if (std::string n = registry_.material_name(*m); !n.empty()) return n;
        auto it = material_keys_.find(m.get());
        if (it != material_keys_.end()) return it->second;
        std::string key = m->name.empty() ? "material" : m->name;
        // Different materials may share a name, so later ones get a numbered key: wood, then
        // wood#2, then wood#3.
        for (int n = 2; materials_.contains(key); ++n)
            key = (m->name.empty() ? "material" : m->name) + "#" + std::to_string(n);
        SceneJson j = SceneJson::object();
        // The real name is kept beside the key when the two differ, as for an unnamed material
        // stored under "material".
        if (key != m->name) j["name"] = m->name;
        if (m->color != Color::white()) j["color"] = scene_codec::color(m->color);
        if (!m->main_texture.empty()) j["texture"] = m->main_texture;
        if (m->shader != "Standard") j["shader"] = m->shader;
        if (!m->floats.empty()) {
            SceneJson f = SceneJson::object();
            for (const auto& [k, v] : m->floats) f[k] = scene_codec::number(v);
            j["floats"] = f;
        }
        materials_[key] = j;
        material_keys_[m.get()] = key;
        return key;
    }

    SceneJson mesh_ref(const MeshPtr& m) override {
        if (!m) return nullptr;
        if (std::string n = registry_.mesh_name(*m); !n.empty()) return n;
        // A built-in shape without vertices of its own needs no table entry: it is written in
        // place, as the bare shape name or, if the mesh has a name, as a small object.
        if (m->shape != MeshShape::Custom && m->positions.empty()) {
            const char* shape = kShapes[static_cast<int>(m->shape)];
            if (m->name.empty()) return shape;
            return {{"shape", shape}, {"name", m->name}};
        }
        auto it = mesh_keys_.find(m.get());
        if (it != mesh_keys_.end()) return it->second;
        std::string key = m->name.empty() ? "mesh" : m->name;
        for (int n = 2; meshes_.contains(key); ++n)
            key = (m->name.empty() ? "mesh" : m->name) + "#" + std::to_string(n);
        SceneJson j = SceneJson::object();
        if (key != m->name) j["name"] = m->name;
        if (m->shape != MeshShape::Custom) j["shape"] = kShapes[static_cast<int>(m->shape)];
        auto flat = [](const auto& list, int n) {
            SceneJson a = SceneJson::array();
            for (const auto& v : list) {
                // Reads the components as consecutive floats starting at x, so the vector types
                // must keep them adjacent and in order.
                const float* f = &v.x;
                for (int i = 0; i < n; ++i) a.push_back(scene_codec::number(f[i]));
            }
            return a;
        };
        j["positions"] = flat(m->positions, 3);
        if (!m->normals.empty()) j["normals"] = flat(m->normals, 3);
        if (!m->uvs.empty()) j["uvs"] = flat(m->uvs, 2);
        j["indices"] = m->indices;
        meshes_[key] = j;
        mesh_keys_[m.get()] = key;
        return key;
    }

    // The one object a handler name can mean: see ComponentRegistry::split_handler.
    SceneJson handler_target(const std::string& handler) override {
        const auto h = ComponentRegistry::split_handler(handler);
        const std::string key = h.qualifier + "." + h.base;
        auto it = targets_.find(key);
        if (it != targets_.end()) return it->second;
        const ComponentRegistry::Type* type = registry_.find(h.qualifier);
        std::vector<const GameObject*> found;
        for (const GameObject* o : objects_) {
            bool has = false;
            // A qualifier that is no registered type is taken as an object's name, and then only
            // show and hide can match.
            if (!h.qualifier.empty() && !type) {
                has = o->name == h.qualifier && (h.base == "show" || h.base == "hide");
            } else {
                // Without a type, a component of any registered type that declares the handler
                // counts. Two such components on one object still make one match.
                for (const auto& c : o->components())
                    if (const auto* t = registry_.type_of(*c);
                        t && (!type || t == type) && t->handler(h.base))
                        has = true;
            }
            if (has) found.push_back(o);
        }
        if (found.size() != 1)
            throw FieldError("handler '" + handler + "' " +
                             (found.empty() ? "is declared by no component in the scene"
                                            : "is declared on more than one object"));
        return targets_[key] = path_of(found.front());
    }

    SceneJson materials_ = SceneJson::object();
    SceneJson meshes_ = SceneJson::object();

  private:
    const ComponentRegistry& registry_;
    const std::vector<const GameObject*>& objects_;
    std::set<const GameObject*> in_scene_;
    std::vector<const GameObject*> roots_;
    std::map<const GameObject*, std::string> paths_;
    // Keyed by address, so two materials with equal contents stay separate and a shared one is
    // written once.
    std::map<const Material*, std::string> material_keys_;
    std::map<const Mesh*, std::string> mesh_keys_;
    std::map<std::string, SceneJson> targets_;
};

std::string cxx_name(const Behaviour& b) {
    int status = 0;
    // The demangled name is allocated with malloc, hence the free below, which also accepts null.
    // If demangling fails, the raw type name is used.
    char* n = abi::__cxa_demangle(typeid(b).name(), nullptr, nullptr, &status);
    std::string out = status == 0 && n ? n : typeid(b).name();
    std::free(n);
    return out;
}

SceneJson vec(Vec3 v) {
    return {scene_codec::number(v.x), scene_codec::number(v.y), scene_codec::number(v.z)};
}

// Decides whether a value goes on one line. An array of plain values does at any length, so vertex
// lists stay on one line; an array with nested values must be at most 60 characters. An object may
// have at most three keys, no object directly inside, and 80 characters. Lengths are measured
// before spaces are added.
bool flat(const SceneJson& j) {
    if (j.is_array()) {
        bool scalars = true;
        for (const auto& e : j) {
            if (e.is_structured() && !flat(e)) return false;
            scalars = scalars && !e.is_structured();
        }
        return scalars || j.dump().size() <= 60;
    }
    if (j.is_object()) {
        if (j.size() > 3) return false;
        for (const auto& [k, v] : j.items())
            if (v.is_object() || (v.is_array() && !flat(v))) return false;
        return j.dump().size() <= 80;
    }
    return true;
}

void print(const SceneJson& j, std::string& out, int indent) {
    if (flat(j)) {
        // nlohmann's own spacing-free text, with a space after each comma and colon.
        const std::string t = j.dump();
        // Commas and colons inside strings must stay as they are, so the loop tracks quotes. An
        // escaped quote does not end a string, and after a double backslash the next quote does.
        bool in_string = false, escaped = false;
        for (const char c : t) {
            out += c;
            if (in_string) {
                if (escaped) {
                    escaped = false;
                } else if (c == '\\') {
                    escaped = true;
                } else if (c == '"') {
                    in_string = false;
                }
            } else if (c == '"') {
                in_string = true;
            } else if (c == ',' || c == ':') {
                out += ' ';
            }
        }
        return;
    }
    const std::string pad(static_cast<std::size_t>(indent + 2), ' ');
    const bool obj = j.is_object();
    out += obj ? "{\n" : "[\n";
    bool first = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (!first) out += ",\n";
        first = false;
        out += pad;
        // Dumping the key as a JSON string gives it its quotes and escapes.
        if (obj) out += SceneJson(it.key()).dump() + ": ";
        print(*it, out, indent + 2);
    }
    out += "\n" + std::string(static_cast<std::size_t>(indent), ' ') + (obj ? "}" : "]");
}

}  // namespace

std::string SceneWriter::to_text(const SceneJson& j) {
    std::string out;
    print(j, out, 0);
    out += "\n";
    return out;
}

SceneJson SceneWriter::write(const std::vector<const GameObject*>& objects,
                             const std::string& scene, const std::vector<Step>& steps) const {
    Writing w(registry_, objects);
    // What a procedure made is its own: written as one entry.
    std::set<const GameObject*> inside;
    std::map<const GameObject*, std::size_t> order;
    for (const GameObject* o : objects) {
        // The right side is evaluated before order[o] creates its entry (the rule since C++17), so
        // numbering starts at 0.
        order[o] = order.size();
        // Looks at ancestors only: the root of what a procedure made is not marked and still gets
        // its entry, while everything below it is skipped.
        for (const GameObject* p = o->parent(); p; p = p->parent())
            if (ComponentRegistry::built_by(p) || inside.count(p)) {
                inside.insert(o);
                break;
            }
    }
    SceneJson list = SceneJson::array();
    std::size_t next_step = 0;
    // Writes the marks of all steps starting at or before this object, so steps that made nothing
    // give several in a row. With steps {0, 1} and {3, 2}, nothing precedes object 0 and a mark of
    // weight 2 precedes object 3.
    auto marks_up_to = [&](std::size_t at) {
        for (; next_step < steps.size() && steps[next_step].first <= at; ++next_step) {
            const double w = steps[next_step].weight;
            if (next_step == 0 && w == 1) continue;
            // Written as a negation so that NaN is refused along with zero and negative weights;
            // anything over a million is refused too.
            if (!(w > 0) || w > 1e6) throw SceneError("a build step's weight is above 0");
            list.push_back({{"step", scene_codec::number(static_cast<float>(w))}});
        }
    };
    for (std::size_t at = 0; at < objects.size(); ++at) {
        const GameObject* o = objects[at];
        // Must come before the skip below, or a step starting on a skipped object would have its
        // mark delayed.
        marks_up_to(at);
        if (inside.count(o)) continue;
        const std::string path = w.path_of(o);
        auto fail = [&path](const std::string& what) { throw SceneError(path + ": " + what); };
        // The file's order is the creation order and the child order: both must agree.
        if (o->parent()) {
            // The count check comes first because order[] would add a missing parent with number 0
            // and let it pass.
            if (!order.count(o->parent()) || order[o->parent()] > order[o])
                fail("its parent is not made before it (the file could not say so)");
            // With children B, A created as A then B, A is refused here: B stands ahead of it but
            // was made later.
            for (const GameObject* c : o->parent()->children()) {
                if (c == o) break;
                if (order.count(c) && order[c] > order[o])
                    fail("its place among its siblings differs from its creation order");
            }
        }
        SceneJson e = SceneJson::object();
        if (const std::string* proc = ComponentRegistry::built_by(o)) {
            e["build"] = *proc;
            if (o->parent()) e["parent"] = w.path_of(o->parent());
            // The arguments hold materials by name, so each must get exactly its own name as key.
            // An unnamed material, or a second one called wood (key wood#2), is refused. The call
            // also enters the material in the file's table.
            if (SceneJson args = ComponentRegistry::built_args(o); !args.is_null()) {
                for (const MaterialPtr& m : ComponentRegistry::built_materials(o))
                    if (w.material_ref(m) != m->name)
                        fail("build: the arguments name a material the file cannot name so");
                e["args"] = std::move(args);
            }
            list.push_back(e);
            continue;
        }
        // From here on, a property is written only where it differs from the default it is
        // compared with.
        e["name"] = o->name;
        if (o->parent()) e["parent"] = w.path_of(o->parent());
        if (ComponentRegistry::window_only(o)) e["window"] = true;
        if (o->tag != "Untagged") e["tag"] = o->tag;
        if (o->layer != 0) e["layer"] = o->layer;
        if (!o->active_self()) e["active"] = false;
        if (!same_bits(o->local_position.get(), Vec3{})) e["position"] = vec(o->local_position);
        if (!same_bits(o->local_rotation.get(), Quat{})) {
            const Quat q = o->local_rotation;
            // Angles are preferred; when euler_of gives none, the quaternion is written as x, y,
            // z, w.
            if (const auto a = scene_codec::euler_of(q))
                e["euler"] = vec(*a);
            else
                e["rotation"] = {scene_codec::number(q.x), scene_codec::number(q.y),
                                 scene_codec::number(q.z), scene_codec::number(q.w)};
        }
        if (!same_bits(o->local_scale.get(), Vec3{1, 1, 1})) e["scale"] = vec(o->local_scale);
        SceneJson comps = SceneJson::array();
        for (const auto& c : o->components()) {
            const Behaviour& b = *c;
            const auto* t = registry_.type_of(b);
            if (!t) fail("component " + cxx_name(b) + " is not in the component registry");
            SceneJson cj = SceneJson::object();
            cj["type"] = t->name;
            if (t->window_only) cj["window"] = true;
            if (!c->enabled()) cj["enabled"] = false;
            for (const auto& f : t->fields) {
                try {
                    // Compared as JSON with the same field of the type's prototype, so values that
                    // would read the same in the file count as equal and are left out.
                    SceneJson v = f.write(*c, w);
                    if (v != f.write(*t->prototype, w)) cj[f.name] = std::move(v);
                } catch (const FieldError& err) {
                    fail(t->name + "." + f.name + ": " + err.what());
                }
            }
            comps.push_back(std::move(cj));
        }
        if (!comps.empty()) e["components"] = std::move(comps);
        list.push_back(std::move(e));
    }
    // The largest index lies at or beyond each step's start, so no mark is left over.
    marks_up_to(static_cast<std::size_t>(-1));  // steps that made nothing, at the end
    SceneJson out = SceneJson::object();
    out["scene"] = scene;
    out["version"] = 1;
    if (!w.materials_.empty()) out["materials"] = w.materials_;
    if (!w.meshes_.empty()) out["meshes"] = w.meshes_;
    out["objects"] = std::move(list);
    return out;
}

}  // namespace fl
