#pragma once
// The components a scene file may hold: each declares its type name, its fields (by name and
// member pointer) and the handlers a button or a call may name, once, for both the reader
// and the writer. Procedural builders (content made in code from assets) are named here too.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/game_object.hpp"
#include "engine/scene_field_codec.hpp"

namespace fl {

class Runtime;

class ComponentRegistry {
  public:
    struct Field {
        std::string name;
        std::function<SceneJson(const Behaviour&, SceneWriteContext&)> write;
        std::function<void(Behaviour&, const SceneJson&, SceneReadContext&)> read;
    };
    // A handler is named as a button names it: "next", or with its argument "ChooseColor(2)".
    struct HandlerEntry {
        enum class Arg { None, Int, Text };
        std::string name;
        std::function<void(Behaviour&, const std::string& arg)> call;
        Arg arg = Arg::None;
    };
    struct Type {
        std::string name;
        std::function<Behaviour*(GameObject&)> add;
        std::vector<Field> fields;
        std::vector<HandlerEntry> handlers;
        // A fresh one, never on an object: what an unset field reads (omitted when written).
        std::shared_ptr<const Behaviour> prototype;
        // Only moves the look: made only where there is a window, marked so in a file.
        bool window_only = false;
        const Field* field(std::string_view n) const;
        const HandlerEntry* handler(std::string_view base) const;
    };
    // Makes one root object (under `parent` when given) with its subtree; returns it.
    using Procedure = std::function<GameObject*(Runtime&, GameObject* parent)>;
    // One that takes arguments, written {"build": NAME, "args": {...}}: `read` turns the
    // paths and material names in them into objects and materials made before it.
    using ProcedureWithArgs = std::function<GameObject*(Runtime&, GameObject* parent,
                                                        const SceneJson& args, SceneReadContext&)>;

    template <class T>
    class TypeBuilder {
      public:
        explicit TypeBuilder(Type& t) : type_(t) {}
        // The member may be a base class's.
        template <class M, class C>
        TypeBuilder& field(std::string name, M C::*member) {
            static_assert(std::is_base_of_v<C, T>, "a field of the component or of its base");
            type_.fields.push_back(
                {std::move(name),
                 [member](const Behaviour& b, SceneWriteContext& c) {
                     return FieldCodec<M>::write(static_cast<const T&>(b).*member, c);
                 },
                 [member](Behaviour& b, const SceneJson& j, SceneReadContext& c) {
                     FieldCodec<M>::read(j, static_cast<T&>(b).*member, c);
                 }});
            return *this;
        }
        // A field read and written through functions (a setter with a rule, a private value).
        template <class V>
        TypeBuilder& property(std::string name, std::function<V(const T&)> get,
                              std::function<void(T&, V)> set) {
            type_.fields.push_back({std::move(name),
                                    [get](const Behaviour& b, SceneWriteContext& c) {
                                        return FieldCodec<V>::write(get(static_cast<const T&>(b)),
                                                                    c);
                                    },
                                    [set](Behaviour& b, const SceneJson& j, SceneReadContext& c) {
                                        V v{};
                                        FieldCodec<V>::read(j, v, c);
                                        set(static_cast<T&>(b), std::move(v));
                                    }});
            return *this;
        }
        // A handler whose work is written here rather than a member function.
        TypeBuilder& action(std::string name, std::function<void(T&)> fn) {
            type_.handlers.push_back(
                {std::move(name),
                 [fn](Behaviour& b, const std::string&) { fn(static_cast<T&>(b)); },
                 HandlerEntry::Arg::None});
            return *this;
        }
        TypeBuilder& window_only() {
            type_.window_only = true;
            return *this;
        }
        TypeBuilder& custom(Field f) {
            type_.fields.push_back(std::move(f));
            return *this;
        }
        TypeBuilder& handler(std::string name, void (T::*fn)()) {
            type_.handlers.push_back(
                {std::move(name),
                 [fn](Behaviour& b, const std::string&) { (static_cast<T&>(b).*fn)(); },
                 HandlerEntry::Arg::None});
            return *this;
        }
        TypeBuilder& handler(std::string name, void (T::*fn)(int)) {
            type_.handlers.push_back({std::move(name),
                                      [fn](Behaviour& b, const std::string& arg) {
                                          // Checked to be a whole number when read.
                                          (static_cast<T&>(b).*fn)(std::stoi(arg));
                                      },
                                      HandlerEntry::Arg::Int});
            return *this;
        }
        TypeBuilder& handler(std::string name, void (T::*fn)(std::string)) {
            type_.handlers.push_back(
                {std::move(name),
                 [fn](Behaviour& b, const std::string& arg) { (static_cast<T&>(b).*fn)(arg); },
                 HandlerEntry::Arg::Text});
            return *this;
        }
        TypeBuilder& handler(std::string name, void (T::*fn)(const std::string&)) {
            type_.handlers.push_back(
                {std::move(name),
                 [fn](Behaviour& b, const std::string& arg) { (static_cast<T&>(b).*fn)(arg); },
                 HandlerEntry::Arg::Text});
            return *this;
        }

      private:
        Type& type_;
    };

    // Fields of a base class are declared once and shared by every type made from it.
    // Adding a type again declares more of it.
    template <class T>
    TypeBuilder<T> add(std::string name) {
        if (auto it = by_type_.find(std::type_index(typeid(T))); it != by_type_.end())
            return TypeBuilder<T>(*it->second);
        auto t = std::make_unique<Type>();
        t->name = name;
        t->add = [](GameObject& o) -> Behaviour* { return o.add<T>(); };
        t->prototype = std::make_shared<T>();
        Type& ref = *t;
        by_type_[std::type_index(typeid(T))] = &ref;
        by_name_[name] = &ref;
        types_.push_back(std::move(t));
        return TypeBuilder<T>(ref);
    }
    // Copies the fields and handlers declared for a base class (declare the base first).
    template <class T, class Base>
    void inherit() {
        Type* t = by_type_.at(std::type_index(typeid(T)));
        const Type* b = by_type_.at(std::type_index(typeid(Base)));
        t->fields.insert(t->fields.begin(), b->fields.begin(), b->fields.end());
        t->handlers.insert(t->handlers.end(), b->handlers.begin(), b->handlers.end());
    }

    // Where the reader takes the unnamed shape meshes from (one per shape, shared), if set.
    std::function<MeshPtr(MeshShape)> shape_source;

    // Meshes and materials the game makes in code (a car's body from its numbers), named in
    // a file as "prefix:name" ("vehicle:Cab/body") instead of copied: `find` gives the one of
    // a name (made on first use; null: no such), `name_of` the name of one (empty: not its).
    template <class P>
    struct NamedSource {
        std::function<P(std::string_view name)> find;
        std::function<std::string(const typename P::element_type&)> name_of;
        // Whether `find` would give one, without making it (unset: `find` tells).
        std::function<bool(std::string_view name)> names = nullptr;
    };
    void add_mesh_source(std::string prefix, NamedSource<MeshPtr> s) {
        mesh_sources_.emplace_back(std::move(prefix), std::move(s));
    }
    void add_material_source(std::string prefix, NamedSource<MaterialPtr> s) {
        material_sources_.emplace_back(std::move(prefix), std::move(s));
    }
    // Whether `name` has a registered prefix; if so, `out` is its mesh or material (null: the
    // source has none of that name).
    bool named_mesh(std::string_view name, MeshPtr& out) const;
    bool named_material(std::string_view name, MaterialPtr& out) const;
    // As named_mesh, for a check: `known` says whether the source has one, none is made.
    bool names_mesh(std::string_view name, bool& known) const;
    // "prefix:name" of a mesh or material a source made; empty for any other.
    std::string mesh_name(const Mesh& m) const;
    std::string material_name(const Material& m) const;

    // A handler as a button or a call names it: "next", "ChooseColor(2)", "Type.name" (that
    // component's handler, where several components of an object could have one) or
    // "Object.show" / "Object.hide" (the object of that name, switched on or off).
    struct HandlerName {
        std::string qualifier, base, arg;
        bool has_arg = false;
        bool well_formed = true;
    };
    static HandlerName split_handler(const std::string& handler);

    const Type* find(std::string_view name) const;
    const Type* type_of(const Behaviour& b) const;
    const std::vector<std::unique_ptr<Type>>& types() const { return types_; }

    void add_procedure(std::string name, Procedure p) {
        procedures_[std::move(name)] = std::move(p);
    }
    const Procedure* procedure(const std::string& name) const;
    void add_procedure_with_args(std::string name, ProcedureWithArgs p) {
        procedures_with_args_[std::move(name)] = std::move(p);
    }
    const ProcedureWithArgs* procedure_with_args(const std::string& name) const;

    // Marks `root` as made by the procedure `name`: a scene written from objects writes the
    // procedure's name in place of the subtree it made.
    // With arguments, also the materials they name (written with the file's materials).
    static void mark_built_by(const GameObject* root, std::string name, SceneJson args = nullptr,
                              std::vector<MaterialPtr> materials = {});
    // The procedure that made this object, or null; and the arguments it was given (null
    // JSON: none) with the materials they name.
    static const std::string* built_by(const GameObject* o);
    static SceneJson built_args(const GameObject* o);
    static std::vector<MaterialPtr> built_materials(const GameObject* o);
    // An object a file makes only where there is a window, written back so.
    static void mark_window_only(const GameObject* o);
    static bool window_only(const GameObject* o);

  private:
    std::vector<std::unique_ptr<Type>> types_;
    std::map<std::string, Type*, std::less<>> by_name_;
    std::map<std::type_index, Type*> by_type_;
    std::map<std::string, Procedure> procedures_;
    std::map<std::string, ProcedureWithArgs> procedures_with_args_;
    std::vector<std::pair<std::string, NamedSource<MeshPtr>>> mesh_sources_;
    std::vector<std::pair<std::string, NamedSource<MaterialPtr>>> material_sources_;
};

}  // namespace fl
