/*
 * Turns JSON scene files into staged game objects while a scene is being built. Text goes through
 * DocumentBuilder into a SceneJson; a Reading then makes the objects entry by entry, prefabs by
 * recursion, and sets component fields aside as Pending until finish, when the objects they name
 * exist. build_doc does this in one go, while queue_doc cuts the object list at its step marks and
 * runs finish in the last step. On failure both discard what the file staged; build_doc throws a
 * SceneError and queue_doc hands it to `refused`. Parsed files are reused between builds through
 * read_parsed.
 */
#include "engine/scene_reader.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/runtime.hpp"
#include "engine/scene_error.hpp"
#include "engine/scene_manager.hpp"

namespace fl {

namespace {

// The scene is depth 0 and a prefab is one deeper than the file that places it, so an entry at
// depth 8 cannot place another. This is what ends a prefab that contains itself.
constexpr int kMaxPrefabDepth = 8;
// Prefabs within prefabs multiply: a file may not make more objects than a scene holds.
constexpr std::size_t kMaxObjects = 200000;
// The order has to match MeshShape, because a name's position here is cast straight to the enum in
// mesh() and read_meshes. Both loops count to a fixed 6, so a new shape means changing them too.
const char* const kShapes[] = {"Box", "Sphere", "Cylinder", "Capsule", "Plane", "Quad"};

// 64u << 20 is 67,108,864 bytes, or 64 MiB; a file of exactly that size is still read.
constexpr std::uintmax_t kMaxFileBytes = 64u << 20;

std::string read_whole(const std::string& path) {
    // A file, and one of a scene's size: a name such as a device must not hang the game.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) throw SceneError(path + ": no such file");
    // When the size cannot be had, file_size returns the largest uintmax_t, so this test refuses
    // that file as well.
    if (std::filesystem::file_size(path, ec) > kMaxFileBytes)
        throw SceneError(path + ": larger than a scene file can be");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw SceneError(path + ": cannot be read");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The files the last build read, parsed, with the size and time they had then: the gameplay
// scene loads itself again for every level, and parsing its files again cost about as much
// as building from them. Only the last build's are kept, and only while they are unchanged.
struct KeptFile {
    // Compared as plain text: two spellings of one file's path are two entries.
    std::string path;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type time;
    std::shared_ptr<const SceneJson> doc;
};
// Replaced as a whole when the last step of a queued build succeeds. build_doc takes prefabs from
// it but does not change it.
std::vector<KeptFile>& last_build_files() {
    static std::vector<KeptFile> files;
    return files;
}

// Scene files queued for a build that has not finished: theirs once it does.
std::vector<KeptFile>& queued_files() {
    static std::vector<KeptFile> files;
    // A load thrown away before it ran holds the only other copy: forget it.
    std::erase_if(files, [](const KeptFile& k) { return k.doc.use_count() == 1; });
    return files;
}

// The file parsed, from `also` or the last build when it is unchanged; noted in `used` for
// the next.
std::shared_ptr<const SceneJson> read_parsed(const std::string& path, std::vector<KeptFile>& used,
                                             const std::vector<KeptFile>* also = nullptr) {
    KeptFile k{path, 0, {}, nullptr};
    std::error_code ec, ec2;
    // The stamp is taken before the file is read. If the file changes in between, the kept entry
    // carries the old stamp, so the next lookup sees a difference and parses again.
    k.size = std::filesystem::file_size(path, ec);
    k.time = std::filesystem::last_write_time(path, ec2);
    // Without both size and time a file cannot be shown to be unchanged, so it is neither looked
    // up nor kept. A missing file also comes this way and gets its error from read_whole.
    const bool stamped = !ec && !ec2;
    if (stamped)
        for (const std::vector<KeptFile>* kept :
             std::initializer_list<const std::vector<KeptFile>*>{also, &last_build_files()}) {
            if (!kept) continue;
            for (const KeptFile& old : *kept)
                if (old.path == path && old.size == k.size && old.time == k.time) {
                    // Noted again even when reused, because the list of used files replaces the
                    // last build's: a file left off it would be parsed anew the time after.
                    used.push_back(old);
                    return old.doc;
                }
        }
    k.doc = std::make_shared<const SceneJson>(SceneReader::parse(read_whole(path), path));
    if (stamped) used.push_back(k);
    return k.doc;
}

// What a check gives a field that names one of the game's meshes: that mesh is not made.
const MeshPtr& stand_in_mesh() {
    static const MeshPtr mesh = [] {
        auto m = std::make_shared<Mesh>();
        m->name = "checked";
        return m;
    }();
    return mesh;
}

}  // namespace

// Parsed prefabs that outlast one build. build_doc adds what a successful build read, and a
// Reading given the same store searches it before the last build's files. Entries are compared by
// document pointer, so a reused document is not added twice, while a file that changed and was
// parsed again gets its own entry beside the old one.
class SceneReader::Parsed {
  public:
    std::vector<KeptFile> files;
    void add(const std::vector<KeptFile>& read) {
        for (const KeptFile& k : read)
            if (std::none_of(files.begin(), files.end(),
                             [&k](const KeptFile& f) { return f.doc == k.doc; }))
                files.push_back(k);
    }
};

std::shared_ptr<SceneReader::Parsed> SceneReader::new_parsed() {
    return std::make_shared<Parsed>();
}

namespace {

// The roots a path's first name is looked up among: a scene's, or a prefab instance's one.
struct Scope {
    std::vector<std::pair<std::string, GameObject*>> roots;  // (name in its file, object)
    // Grows as build_objects works down the list. It lets a later entry tell a parent that was
    // left out on purpose, which skips the entry, from one that is misspelt, which is an error.
    std::vector<std::string> left_out;  // paths of window-only objects not made (headless)
};

// Whether an entry says it is made only where there is a window ("window": true).
bool window_entry(const SceneJson& e) {
    auto w = e.find("window");
    if (w == e.end()) return false;
    if (!w->is_boolean()) throw FieldError("expected true or false");
    return w->get<bool>();
}

// One path segment: "name" or "name[i]" (the i-th sibling of that name, from 0).
bool split_segment(const std::string& seg, std::string& name, int& index) {
    // -1 stands for no index written, which pick takes to mean that the name must be the only one
    // of its kind there.
    index = -1;
    name = seg;
    // An empty segment, as in "a//b" or after a trailing slash, is refused here.
    if (seg.empty() || seg.back() != ']') return !seg.empty();
    const auto open = seg.rfind('[');
    if (open == std::string::npos || open == 0 || open + 2 > seg.size() - 1 + 1) return false;
    const std::string digits = seg.substr(open + 1, seg.size() - open - 2);
    // Six digits at most keep the number at 999999 or below, so stoi cannot overflow.
    if (digits.empty() || digits.size() > 6 ||
        digits.find_first_not_of("0123456789") != digits.npos)
        return false;
    index = std::stoi(digits);
    name = seg.substr(0, open);
    return true;
}

// `name_of` gives an entry's name; the object is the entry itself or its second.
template <class List, class Name>
GameObject* pick(const List& list, const std::string& seg, const std::string& path, Name name_of) {
    std::string name;
    int index = 0;
    if (!split_segment(seg, name, index))
        throw FieldError("'" + path + "' is not a path of names (\"a/b[1]/c\")");
    int seen = 0;
    GameObject* hit = nullptr;
    for (const auto& entry : list) {
        if (name_of(entry) != name) continue;
        // Without an index the first match is taken, but counting goes on so that a second one can
        // be reported as ambiguous. With an index only the match of that number counts: among the
        // children door, lamp, door the segment "door[1]" passes the first door at seen 0 and hits
        // the last child at seen 1.
        if (index < 0 ? seen == 0 : seen == index) {
            // Scope roots are pairs and children are plain pointers. The branch is chosen at
            // compile time, since `.second` would not compile for a pointer.
            if constexpr (std::is_pointer_v<std::decay_t<decltype(entry)>>) {
                hit = entry;
            } else {
                hit = entry.second;
            }
        }
        ++seen;
    }
    if (index < 0 && seen > 1)
        throw FieldError("'" + path + "': " + std::to_string(seen) + " objects are named '" + name +
                         "' there: add an index, as in '" + name + "[0]'");
    if (!hit) throw FieldError("no object '" + path + "'");
    return hit;
}

// Walks the path one segment at a time: the first is looked up among the scope's roots, the rest
// among the children of the object found so far. "a/b[1]/c" finds root a, then its second child
// named b, then c under that. pick returns an object or throws, so `at` is null only on the first
// pass.
GameObject* resolve(const Scope& scope, const std::string& path) {
    GameObject* at = nullptr;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = path.find('/', start);
        const std::string seg =
            path.substr(start, slash == std::string::npos ? slash : slash - start);
        if (!at) {
            at = pick(scope.roots, seg, path,
                      [](const auto& r) -> const std::string& { return r.first; });
        } else {
            at = pick(at->children(), seg, path,
                      [](const GameObject* c) -> const std::string& { return c->name; });
        }
        if (slash == std::string::npos) return at;
        start = slash + 1;
    }
}

// The name an entry goes by in error messages. It has to work for malformed entries too, so each
// key is used only if it is a string, and the fallback such as "objects[3]" is what remains. An
// entry with parent "Room" and name "Door" gives "Room/Door"; a build entry shows its procedure in
// place of a name.
std::string label_of(const SceneJson& e, const std::string& fallback) {
    std::string name = fallback;
    if (e.is_object()) {
        auto n = e.find("name");
        if (n != e.end() && n->is_string()) name = n->get<std::string>();
        auto b = e.find("build");
        if (b != e.end() && b->is_string()) name = "(build " + b->get<std::string>() + ")";
        auto p = e.find("parent");
        if (p != e.end() && p->is_string()) name = p->get<std::string>() + "/" + name;
    }
    return name;
}

// A step mark's weight, or 0 when the entry is no well-formed mark.
double step_weight(const SceneJson& e) {
    // Zero can stand for failure because a valid weight is above 0. A mark with a second key
    // beside "step" counts as malformed.
    if (!e.is_object() || e.size() != 1 || !e.contains("step")) return 0;
    const SceneJson& w = e["step"];
    if (!w.is_number()) return 0;
    const double v = w.get<double>();
    return std::isfinite(v) && v > 0 ? v : 0;
}

// The working state of one build, and the context through which component fields and procedure
// arguments look up what they name. object(), material(), mesh() and call() answer from doc_ and
// scope_, which point at the document being read at that moment. Entering a prefab or applying a
// Pending moves both, so before a value is read they must be set to the document that value was
// written in.
class Reading : public SceneReadContext {
    struct Doc;

  public:
    Reading(const ComponentRegistry& registry, Runtime& rt,
            std::shared_ptr<SceneReader::Parsed> parsed, bool checking)
        : registry_(registry), rt_(rt), parsed_(std::move(parsed)), checking_(checking) {}

    // A document whose top keys are read, its objects still to make.
    struct Open {
        // Shared with the Pending entries made from this document, which still need it and the
        // scope after the Open of a prefab is gone.
        std::shared_ptr<Doc> doc;
        std::shared_ptr<Scope> scope;
        // Points into the caller's SceneJson, which has to stay alive and in place until finish
        // has run.
        const SceneJson* objects = nullptr;
        std::string dir;
        GameObject* parent = nullptr;
        int depth = 0;
        // For a prefab this is the instance: build returns it, and the placing entry's name, keys
        // and overrides are applied to it.
        GameObject* first_root = nullptr;
    };
    Open open(const SceneJson& doc, const std::string& file, const std::string& dir,
              GameObject* parent, int depth);
    // Makes the entries [from, to) of the document's objects; step marks are passed over.
    void build_objects(Open& d, std::size_t from, std::size_t to);
    // One document (the scene, or a prefab inside it). Returns its first root.
    GameObject* build(const SceneJson& doc, const std::string& file, const std::string& dir,
                      GameObject* parent, int depth);
    // Sets the waiting fields in the order they were queued. It must come after the last
    // build_objects call, since a field may name an object that stands later in the file. The
    // order also matters, because an override is queued after the prefab's own value and so
    // replaces it.
    void finish() {
        for (auto& p : pending_) apply(p);
        pending_.clear();
    }

    // A null in the file means no object and is accepted; a path that leads nowhere makes resolve
    // throw.
    GameObject* object(const SceneJson& ref) override {
        if (ref.is_null()) return nullptr;
        if (!ref.is_string()) throw FieldError("expected an object's path or null");
        return resolve(*scope_, ref.get<std::string>());
    }
    MaterialPtr material(const SceneJson& ref) override {
        if (ref.is_null()) return nullptr;
        if (!ref.is_string()) throw FieldError("expected a material's name or null");
        // The game's own materials are asked first, so a name the registry answers for does not
        // reach the file's table.
        if (MaterialPtr named; registry_.named_material(ref.get<std::string>(), named)) {
            if (!named)
                throw FieldError("the game makes no material '" + ref.get<std::string>() + "'");
            return named;
        }
        auto it = doc_->materials.find(ref.get<std::string>());
        if (it == doc_->materials.end())
            throw FieldError("no material '" + ref.get<std::string>() +
                             "' in the file's materials");
        // Notes only materials from the file's table; one of the game's has already returned
        // above.
        if (named_) named_->push_back(it->second);
        return it->second;
    }
    MeshPtr mesh(const SceneJson& ref) override {
        if (ref.is_null()) return nullptr;
        std::string shape, name;
        if (ref.is_string()) {
            shape = ref.get<std::string>();
        } else if (ref.is_object() && ref.size() == 2 && ref.contains("shape") &&
                   ref["shape"].is_string() && ref.contains("name") && ref["name"].is_string()) {
            shape = ref["shape"].get<std::string>();
            name = ref["name"].get<std::string>();
        } else {
            throw FieldError("expected a shape name, {\"shape\", \"name\"} or a mesh's name");
        }
        for (int i = 0; i < 6; ++i)
            if (shape == kShapes[i]) {
                const auto s = static_cast<MeshShape>(i);
                // A bare shape name goes to the registry's shape source when there is one. A shape
                // given a name of its own is made here, so that it can carry that name.
                if (name.empty() && registry_shape_) return registry_shape_(s);
                return make_shape(s, name);
            }
        // Past the loop the text is no shape. With a name beside it that is an error, while a bare
        // text may still be a mesh, the game's before the file's.
        if (!name.empty()) throw FieldError("unknown shape '" + shape + "'");
        auto none = [&shape] { return FieldError("the game makes no mesh '" + shape + "'"); };
        // The registry's return value says whether it answers for this name at all, and `known` or
        // `named` whether there is such a mesh. The file's own table is tried only when the
        // registry does not answer.
        if (checking_) {
            if (bool known = false; registry_.names_mesh(shape, known)) {
                if (!known) throw none();
                return stand_in_mesh();
            }
        } else if (MeshPtr named; registry_.named_mesh(shape, named)) {
            if (!named) throw none();
            return named;
        }
        auto it = doc_->meshes.find(shape);
        if (it == doc_->meshes.end())
            throw FieldError("no shape or mesh '" + shape +
                             "' (shapes: Box, Sphere, Cylinder, "
                             "Capsule, Plane, Quad)");
        return it->second;
    }
    // Binds a handler's text to its target while the file is being read, so a wrong name refuses
    // the file and does not wait for the call. A qualifier that is a component type limits the
    // search to that type. Without one, the first component in the object's order whose type has
    // the handler is taken.
    std::function<void()> call(const SceneJson& target, const std::string& handler) override {
        GameObject* o = object(target);
        if (!o) throw FieldError("a call needs a target object");
        const auto h = ComponentRegistry::split_handler(handler);
        if (!h.well_formed)
            throw FieldError("handler '" + handler + "': an argument is written 'name(value)'");
        const ComponentRegistry::Type* type = registry_.find(h.qualifier);
        if (!h.qualifier.empty() && !type) {
            // "Panel.show" / "Panel.hide": the panel itself, named so.
            if ((h.base != "show" && h.base != "hide") || h.has_arg)
                throw FieldError("handler '" + handler + "': '" + h.qualifier +
                                 "' is no component; an object has only show and hide");
            if (o->name != h.qualifier)
                throw FieldError("handler '" + handler + "' shows or hides an object named '" +
                                 h.qualifier + "', not '" + o->name + "'");
            // A handle and not a pointer, since the callable may be kept longer than the object;
            // once the handle gives null the call does nothing. "Shop.hide" on an object named
            // Shop comes out here with `on` false.
            Handle<GameObject> obj(o);
            const bool on = h.base == "show";
            return [obj, on] {
                if (GameObject* g = obj.get()) g->set_active(on);
            };
        }
        for (const auto& c : o->components()) {
            const auto* t = registry_.type_of(*c);
            if (!t || (type && t != type)) continue;
            const ComponentRegistry::HandlerEntry* e = t->handler(h.base);
            if (!e) continue;
            using Arg = ComponentRegistry::HandlerEntry::Arg;
            if ((e->arg != Arg::None) != h.has_arg)
                throw FieldError("handler '" + h.base + "' of " + t->name +
                                 (e->arg != Arg::None
                                      ? " takes an argument: '" + h.base + "(value)'"
                                      : " takes no argument"));
            // The number is parsed only to check it; the handler is passed the text. Both tests
            // below are needed: for "12x" from_chars reports no error but stops before the x, and
            // for a number too large for an int it reports a range error.
            if (e->arg == Arg::Int) {
                int v = 0;
                auto r = std::from_chars(h.arg.data(), h.arg.data() + h.arg.size(), v);
                if (r.ec != std::errc() || r.ptr != h.arg.data() + h.arg.size())
                    throw FieldError("handler '" + handler + "': the argument is a whole number");
            }
            // Held by handle: a press after the target went does nothing; while its scene
            // unloads, what the panels going with it report still reaches it, as in code.
            Handle<Behaviour> b(c.get());
            return [fn = e->call, b, arg = h.arg] {
                if (Behaviour* x = b.get_until_freed()) fn(*x, arg);
            };
        }
        throw FieldError("no component on '" + target.get<std::string>() + "' has a handler '" +
                         (h.qualifier.empty() ? h.base : h.qualifier + "." + h.base) + "'");
    }

    // Set from the registry's shape_source after construction. It may be empty, and mesh() then
    // makes the shape itself.
    std::function<MeshPtr(MeshShape)> registry_shape_;
    // The files this build parsed or took from the last one (its prefabs).
    std::vector<KeptFile> files_read;
    // While a procedure reads its arguments: the file's materials they name.
    std::vector<MaterialPtr>* named_ = nullptr;

  private:
    struct Doc {
        std::string file;
        std::map<std::string, MaterialPtr> materials;
        std::map<std::string, MeshPtr> meshes;
    };
    // One component whose fields wait for finish. It carries its own doc and scope because a name
    // written in a prefab's file means that file's materials and objects, whichever document was
    // read last.
    struct Pending {
        std::shared_ptr<Doc> doc;
        std::shared_ptr<Scope> scope;
        std::string where;  // the object's path as the file writes it
        const ComponentRegistry::Type* type;
        // A plain pointer, so the component has to live until finish has set its fields.
        Behaviour* component;
        // Each field and its value in the file (which outlives the build), in file order.
        std::vector<std::pair<const ComponentRegistry::Field*, const SceneJson*>> fields;
    };
    void apply(Pending& p) {
        doc_ = p.doc.get();
        scope_ = p.scope.get();
        for (const auto& [f, v] : p.fields) {
            try {
                f->read(*p.component, *v, *this);
            } catch (const FieldError& e) {
                throw SceneError(p.doc->file + ": " + p.where + ": " + p.type->name + "." +
                                 f->name + ": " + e.what());
            }
        }
    }
    void read_materials(Doc& d, const SceneJson& j);
    void read_meshes(Doc& d, const SceneJson& j);
    void read_object(const SceneJson& e, const std::string& where, GameObject* o,
                     const std::shared_ptr<Doc>& doc, const std::shared_ptr<Scope>& scope);

    const ComponentRegistry& registry_;
    Runtime& rt_;
    Doc* doc_ = nullptr;
    Scope* scope_ = nullptr;
    std::vector<Pending> pending_;
    std::map<std::string, std::shared_ptr<const SceneJson>> prefab_docs_;
    std::shared_ptr<SceneReader::Parsed> parsed_;
    const bool checking_;
    std::size_t made_ = 0;
    std::vector<std::string> left_out_;  // the last prefab's window-only objects not made
};

// Fills the document's material table. Objects refer to a material by its key in this table; a
// "name" inside changes only the name the material itself carries. Keys it does not know are
// refused, so a misspelt one is noticed.
void Reading::read_materials(Doc& d, const SceneJson& j) {
    if (!j.is_object()) throw SceneError(d.file + ": materials: expected an object of materials");
    for (const auto& item : j.items()) {
        const std::string& key = item.key();
        const SceneJson& m = item.value();
        auto fail = [&](const std::string& what) {
            throw SceneError(d.file + ": materials: " + key + ": " + what);
        };
        if (!m.is_object()) fail("expected an object");
        auto mat = std::make_shared<Material>(key);
        for (const auto& [k, v] : m.items()) {
            try {
                if (k == "name") {
                    FieldCodec<std::string>::read(v, mat->name, *this);
                } else if (k == "color") {
                    mat->color = scene_codec::read_color(v);
                } else if (k == "texture") {
                    FieldCodec<std::string>::read(v, mat->main_texture, *this);
                } else if (k == "shader") {
                    FieldCodec<std::string>::read(v, mat->shader, *this);
                } else if (k == "floats") {
                    if (!v.is_object()) throw FieldError("expected an object of numbers");
                    for (const auto& [fk, fv] : v.items())
                        mat->floats[fk] = scene_codec::read_float(fv);
                } else {
                    throw FieldError("unknown key (name, color, texture, shader, floats)");
                }
            } catch (const FieldError& e) {
                fail(k + ": " + e.what());
            }
        }
        d.materials[key] = mat;
    }
}

// Fills the document's mesh table, again looked up by key and not by "name". A mesh counts as
// Custom unless "shape" says otherwise. Whether the lists fit together is tested at the end of
// each mesh, when all its keys have been read.
void Reading::read_meshes(Doc& d, const SceneJson& j) {
    if (!j.is_object()) throw SceneError(d.file + ": meshes: expected an object of meshes");
    for (const auto& item : j.items()) {
        const std::string& key = item.key();
        const SceneJson& m = item.value();
        auto fail = [&](const std::string& what) {
            throw SceneError(d.file + ": meshes: " + key + ": " + what);
        };
        if (!m.is_object()) fail("expected an object");
        auto mesh = std::make_shared<Mesh>();
        mesh->name = key;
        mesh->shape = MeshShape::Custom;
        // Returns the numbers as one flat list after checking that they divide into groups of n:
        // at n = 3, nine numbers are three vertices and eight are refused. An empty list passes
        // and adds nothing.
        auto floats = [&](const SceneJson& v, int n, const char* what) {
            if (!v.is_array() || v.size() % static_cast<std::size_t>(n) != 0)
                fail(std::string(what) + ": expected a list of numbers, " + std::to_string(n) +
                     " per vertex");
            std::vector<float> out;
            for (const auto& x : v) {
                try {
                    out.push_back(scene_codec::read_float(x));
                } catch (const FieldError& e) {
                    fail(std::string(what) + ": " + e.what());
                }
            }
            return out;
        };
        for (const auto& [k, v] : m.items()) {
            if (k == "name") {
                if (!v.is_string()) fail("name: expected a text");
                mesh->name = v.get<std::string>();
            } else if (k == "shape") {
                bool known = false;
                for (int i = 0; i < 6; ++i)
                    if (v.is_string() && v.get<std::string>() == kShapes[i]) {
                        mesh->shape = static_cast<MeshShape>(i);
                        known = true;
                    }
                if (!known) fail("shape: unknown shape");
            } else if (k == "positions" || k == "normals") {
                auto f = floats(v, 3, k.c_str());
                auto& out = k == "positions" ? mesh->positions : mesh->normals;
                for (std::size_t i = 0; i < f.size(); i += 3)
                    out.push_back({f[i], f[i + 1], f[i + 2]});
            } else if (k == "uvs") {
                auto f = floats(v, 2, "uvs");
                for (std::size_t i = 0; i < f.size(); i += 2) mesh->uvs.push_back({f[i], f[i + 1]});
            } else if (k == "indices") {
                try {
                    FieldCodec<std::vector<std::uint32_t>>::read(v, mesh->indices, *this);
                } catch (const FieldError& e) {
                    fail(std::string("indices: ") + e.what());
                }
            } else {
                fail("unknown key '" + k + "'");
            }
        }
        // A triangle list whose corners are all vertices the mesh has.
        if (mesh->indices.size() % 3 != 0) fail("indices: not a whole number of triangles");
        for (std::uint32_t i : mesh->indices)
            if (i >= mesh->positions.size()) fail("indices: a corner past the last vertex");
        // Normals and uvs may be left out entirely, but a list that is there needs one entry for
        // each position.
        if (!mesh->normals.empty() && mesh->normals.size() != mesh->positions.size())
            fail("normals: one per vertex");
        if (!mesh->uvs.empty() && mesh->uvs.size() != mesh->positions.size())
            fail("uvs: one per vertex");
        d.meshes[key] = mesh;
    }
}

// Applies an entry's keys to an object that already exists, in file order, so of "rotation" and
// "euler" the later one stays. It serves plain entries, keys written beside "prefab", and single
// override keys. Tag, layer, active state and transform change at once, while component fields go
// to pending_. A FieldError from a value gets the file, the object and the key added on its way
// out.
void Reading::read_object(const SceneJson& e, const std::string& where, GameObject* o,
                          const std::shared_ptr<Doc>& doc, const std::shared_ptr<Scope>& scope) {
    auto fail = [&](const std::string& what) {
        throw SceneError(doc->file + ": " + where + ": " + what);
    };
    for (const auto& [k, v] : e.items()) {
        try {
            if (k == "tag") {
                FieldCodec<std::string>::read(v, o->tag, *this);
            } else if (k == "layer") {
                int layer = 0;
                FieldCodec<int>::read(v, layer, *this);
                if (layer < 0 || layer > 31) throw FieldError("a layer is 0 to 31");
                o->layer = layer;
            } else if (k == "active") {
                bool on = true;
                FieldCodec<bool>::read(v, on, *this);
                o->set_active(on);
            } else if (k == "position") {
                Vec3 p;
                FieldCodec<Vec3>::read(v, p, *this);
                o->local_position = p;
            } else if (k == "rotation") {
                Quat q;
                FieldCodec<Quat>::read(v, q, *this);
                o->local_rotation = q;
            } else if (k == "euler") {
                Vec3 a;
                FieldCodec<Vec3>::read(v, a, *this);
                o->local_rotation = Quat::euler(a);
            } else if (k == "scale") {
                Vec3 s;
                FieldCodec<Vec3>::read(v, s, *this);
                o->local_scale = s;
            } else if (k == "components") {
                if (!v.is_array()) throw FieldError("expected a list of components");
                for (const auto& cj : v) {
                    if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
                        throw FieldError("a component is an object with a \"type\"");
                    const std::string type = cj["type"].get<std::string>();
                    const auto* t = registry_.find(type);
                    if (!t) fail("unknown component '" + type + "'");
                    bool window = false;
                    try {
                        window = window_entry(cj);
                    } catch (const FieldError& err) {
                        fail(type + ".window: " + err.what());
                    }
                    // The file says what the game makes only with a window, as the game does.
                    if (window != t->window_only)
                        fail(type + ".window: " + type +
                             (t->window_only ? " is made only where there is a window: mark it "
                                               "\"window\": true"
                                             : " is made with or without a window"));
                    // Comes after the mark has been checked, so a wrong "window" is refused
                    // without a window too. The fields of a component skipped here are not looked
                    // at.
                    if (window && rt_.headless()) continue;
                    // Added at once although its fields are set later, so that overrides and
                    // references from other entries find it.
                    Behaviour* b = t->add(*o);
                    Pending p{doc, scope, where, t, b, {}};
                    for (const auto& [fk, fv] : cj.items()) {
                        if (fk == "type" || fk == "window") continue;
                        if (fk == "enabled") {
                            if (!fv.is_boolean()) fail(type + ".enabled: expected true or false");
                            b->set_enabled(fv.get<bool>());
                            continue;
                        }
                        // Field names are checked now and their values read in finish, so a
                        // misspelt field is reported before a bad value elsewhere in the file.
                        const auto* f = t->field(fk);
                        if (!f) fail(type + "." + fk + ": " + type + " has no field '" + fk + "'");
                        p.fields.emplace_back(f, &fv);
                    }
                    pending_.push_back(std::move(p));
                }
            } else if (k != "name" && k != "parent" && k != "build" && k != "prefab" &&
                       k != "overrides" && k != "window") {
                // The keys passed over in the condition above belong to build_objects, which reads
                // them from the same entry.
                throw FieldError("unknown key '" + k + "'");
            }
        } catch (const FieldError& err) {
            fail(k + ": " + err.what());
        }
    }
}

// Reads a document's top keys and stops short of its objects. Because both tables are filled
// first, an object may name a material or mesh wherever those keys stand in the file. "version"
// and "scene" may be left out, but "objects" must be there.
Reading::Open Reading::open(const SceneJson& j, const std::string& file, const std::string& dir,
                            GameObject* parent, int depth) {
    Open d;
    d.doc = std::make_shared<Doc>();
    d.doc->file = file;
    d.scope = std::make_shared<Scope>();
    d.dir = dir;
    d.parent = parent;
    d.depth = depth;
    if (!j.is_object()) throw SceneError(file + ": a scene file is a JSON object");
    for (const auto& [k, v] : j.items()) {
        if (k == "version") {
            if (!v.is_number_integer() || v.get<std::int64_t>() != 1)
                throw SceneError(file + ": version: this game reads version 1");
        } else if (k == "scene") {
            if (!v.is_string()) throw SceneError(file + ": scene: expected a text");
        } else if (k == "materials") {
            read_materials(*d.doc, v);
        } else if (k == "meshes") {
            read_meshes(*d.doc, v);
        } else if (k != "objects") {
            throw SceneError(file + ": unknown key '" + k + "'");
        }
    }
    auto objects = j.find("objects");
    if (objects == j.end() || !objects->is_array())
        throw SceneError(file + ": objects: expected a list of objects");
    d.objects = &*objects;
    return d;
}

// Makes one whole document, with its component fields still waiting in pending_. It calls
// build_objects, which calls back here for each prefab entry, one depth further down.
GameObject* Reading::build(const SceneJson& j, const std::string& file, const std::string& dir,
                           GameObject* parent, int depth) {
    Open d = open(j, file, dir, parent, depth);
    build_objects(d, 0, d.objects->size());
    // Handed to the caller, which reads it right after the return. It is written last because
    // prefabs inside this one have used the same member for their own lists.
    left_out_ = d.scope->left_out;
    return d.first_root;
}

// Makes a range of entries in list order, adding roots to the scope as it goes; this is why a
// parent has to stand before its children. The range lets queue_doc spread one document over
// several steps, with the scope and the first root carried between calls in `d`.
void Reading::build_objects(Open& d, std::size_t from, std::size_t to) {
    const std::shared_ptr<Doc>& doc = d.doc;
    const std::shared_ptr<Scope>& scope = d.scope;
    const std::string& file = doc->file;
    const std::string& dir = d.dir;
    GameObject* parent = d.parent;
    const int depth = d.depth;
    doc_ = doc.get();
    scope_ = scope.get();
    for (std::size_t i = from; i < to; ++i) {
        const SceneJson& e = (*d.objects)[i];
        const std::string where = label_of(e, "objects[" + std::to_string(i) + "]");
        auto fail = [&](const std::string& what) {
            throw SceneError(file + ": " + where + ": " + what);
        };
        if (!e.is_object()) fail("an object entry is a JSON object");
        if (e.contains("step")) {
            // Steps are cut from the top document's own list, so a mark inside a prefab could not
            // divide anything.
            if (depth > 0) fail("step: a prefab is built within its scene's steps");
            if (!step_weight(e)) fail("step: a step mark is {\"step\": weight}, weight above 0");
            continue;
        }
        bool window = false;
        try {
            window = window_entry(e);
        } catch (const FieldError& err) {
            fail(std::string("window: ") + err.what());
        }
        if (window && (e.contains("build") || e.contains("prefab")))
            fail("window: only an object of the file's own is marked so");
        GameObject* under = parent;
        if (auto p = e.find("parent"); p != e.end()) {
            if (!p->is_string()) fail("parent: expected an object's path");
            // Under a window-only object that was not made: not made either.
            const std::string& pp = p->get_ref<const std::string&>();
            // The slash in the test below keeps names apart: with "HUD" left out, "HUD/Bar" lies
            // under it and "HUD2" does not.
            bool skipped = false;
            for (const std::string& out : scope->left_out)
                if (pp == out || pp.starts_with(out + "/")) skipped = true;
            if (skipped) {
                // Recorded as well, so this entry's own children are skipped in their turn.
                if (e.contains("name") && e["name"].is_string())
                    scope->left_out.push_back(pp + "/" + e["name"].get<std::string>());
                continue;
            }
            try {
                under = resolve(*scope, p->get<std::string>());
            } catch (const FieldError& err) {
                fail(std::string("parent: ") + err.what() +
                     " (a parent comes before its children)");
            }
        }
        GameObject* o = nullptr;
        std::string root_name;
        if (auto b = e.find("build"); b != e.end()) {
            if (!b->is_string()) fail("build: expected a procedure's name");
            const std::string name = b->get<std::string>();
            for (const auto& [k, v] : e.items())
                if (k != "build" && k != "parent" && k != "args")
                    fail("a build entry has only build, parent and args");
            if (auto a = e.find("args"); a != e.end()) {
                const auto* proc = registry_.procedure_with_args(name);
                if (!proc) fail("build: no procedure named '" + name + "' takes arguments");
                if (!a->is_object()) fail("args: expected an object of arguments by name");
                // Gathers the file's materials that the arguments name, so they can be noted on
                // the object together with the arguments. named_ points at this local list while
                // the procedure runs and is cleared before the block is left, on the error path
                // before fail throws.
                std::vector<MaterialPtr> named;
                named_ = &named;
                try {
                    o = (*proc)(rt_, under, *a, *this);
                } catch (const FieldError& err) {
                    named_ = nullptr;
                    fail(std::string("args: ") + err.what());
                }
                named_ = nullptr;
                // Written back as given, so the file reads the same after a dump.
                if (o) ComponentRegistry::mark_built_by(o, name, *a, std::move(named));
            } else {
                const auto* proc = registry_.procedure(name);
                if (!proc) fail("build: no procedure named '" + name + "'");
                o = (*proc)(rt_, under);
            }
            if (!o) fail("build: the procedure made nothing");
            root_name = o->name;
        } else if (auto pf = e.find("prefab"); pf != e.end()) {
            if (!pf->is_string()) fail("prefab: expected a file name");
            if (depth >= kMaxPrefabDepth) fail("prefab: prefabs nested too deep (a loop?)");
            // A prefab's file name is taken from the folder of the file that names it, and the
            // prefab's own folder is passed on for the prefabs inside it.
            const std::string pfile =
                (std::filesystem::path(dir) / pf->get<std::string>()).string();
            // Read once however many copies the build places, and kept to its end: the fields
            // still to set are read from it.
            auto& kept = prefab_docs_[pfile];
            if (!kept) kept = read_parsed(pfile, files_read, parsed_ ? &parsed_->files : nullptr);
            // This reference holds while nested prefabs add to prefab_docs_, because the document
            // belongs to a shared_ptr in the map and does not move.
            const SceneJson& pdoc = *kept;
            o = build(pdoc, pfile, std::filesystem::path(pfile).parent_path().string(), under,
                      depth + 1);
            // The nested build left both pointing at the prefab's document. The keys and overrides
            // that follow are written in the outer file, so their names have to be looked up
            // there.
            doc_ = doc.get();
            scope_ = scope.get();
            if (!o) fail("prefab: " + pfile + " has no objects");
            if (auto n = e.find("name"); n != e.end()) {
                if (!n->is_string() || n->get<std::string>().empty()) fail("name: expected a name");
                // The prefab's own scope keeps this root under the name its file gives it, so
                // paths still waiting in pending_ resolve after the rename.
                o->name = n->get<std::string>();
            }
            // Its window-only objects not made, as paths from inside the instance.
            std::vector<std::string> left_out;
            // Drops the first name, as the instance may be called something else here: "Lamp/Glow"
            // becomes "Glow", the form an override's path has. A path without a slash was a root
            // itself and names nothing inside the instance.
            for (const std::string& p : left_out_)
                if (auto slash = p.find('/'); slash != std::string::npos)
                    left_out.push_back(p.substr(slash + 1));
            root_name = o->name;
            // Keys such as "position" beside "prefab" go to the instance's root and replace what
            // the prefab set there. A "components" list here adds components; those the prefab
            // already has are changed through "overrides".
            read_object(e, where, o, doc, scope);
            if (auto ov = e.find("overrides"); ov != e.end()) {
                if (!ov->is_object()) fail("overrides: expected an object keyed by path");
                // Paths inside the instance start at its root, named as the instance is.
                Scope inner;
                inner.roots.emplace_back(o->name, o);
                for (const auto& [path, oj] : ov->items()) {
                    if (!oj.is_object()) fail("overrides: " + path + ": expected an object");
                    bool gone = false;
                    // An override for an object left out without a window is passed over, along
                    // with those for anything below it; resolve would otherwise fail on a file
                    // that is correct.
                    for (const std::string& out : left_out)
                        gone = gone || path == out || path.starts_with(out + "/");
                    if (gone) continue;
                    GameObject* target = nullptr;
                    try {
                        // An empty path means the instance's root. For an instance named Lamp, the
                        // path "Arm/Bulb" is resolved as "Lamp/Arm/Bulb".
                        target = path.empty() ? o : resolve(inner, o->name + "/" + path);
                    } catch (const FieldError& err) {
                        fail("overrides: " + std::string(err.what()));
                    }
                    const std::string twhere = where + (path.empty() ? "" : "/" + path);
                    for (const auto& [k, v] : oj.items()) {
                        // In an override "components" is an object keyed by type, since it picks
                        // out components that exist; in an entry it is a list, since it adds them.
                        if (k == "components") {
                            if (!v.is_object())
                                fail("overrides: " + path + ": components: an object by type");
                            for (const auto& [type, fields] : v.items()) {
                                const auto* t = registry_.find(type);
                                if (!t)
                                    throw SceneError(file + ": " + twhere +
                                                     ": unknown component '" + type + "'");
                                if (t->window_only && rt_.headless()) continue;
                                Behaviour* b = nullptr;
                                // The first component of the type is the one overridden; a second
                                // of the same type is out of reach of this key.
                                for (const auto& c : target->components())
                                    if (registry_.type_of(*c) == t) {
                                        b = c.get();
                                        break;
                                    }
                                if (!b)
                                    throw SceneError(file + ": " + twhere + ": has no " + type +
                                                     " to override");
                                if (!fields.is_object())
                                    throw SceneError(file + ": " + twhere + ": " + type +
                                                     ": expected fields by name");
                                // Carries the outer file's doc and scope, so a material or object
                                // named in an override is looked up in the file that wrote it. The
                                // prefab's own fields were queued earlier, during build, so finish
                                // sets this value after them and it wins.
                                Pending p{doc, scope, twhere, t, b, {}};
                                for (const auto& [fk, fv] : fields.items()) {
                                    const auto* f = t->field(fk);
                                    if (!f)
                                        throw SceneError(file + ": " + twhere + ": " + type + "." +
                                                         fk + ": " + type + " has no field '" + fk +
                                                         "'");
                                    p.fields.emplace_back(f, &fv);
                                }
                                pending_.push_back(std::move(p));
                            }
                        } else if (k == "name" || k == "parent" || k == "build" || k == "prefab" ||
                                   k == "overrides") {
                            fail("overrides: " + path + ": '" + k + "' cannot be overridden");
                        } else {
                            // read_object takes a whole entry, so the single key is wrapped in
                            // one. The wrapper is gone after the call, which works because
                            // "components", whose values are kept by address until finish, takes
                            // the other branch.
                            SceneJson one = SceneJson::object();
                            one[k] = v;
                            read_object(one, twhere, target, doc, scope);
                        }
                    }
                }
            }
        } else {
            auto n = e.find("name");
            if (n == e.end() || !n->is_string() || n->get<std::string>().empty())
                fail("name: every object has a name");
            root_name = n->get<std::string>();
            // These characters are path syntax: an object named "a/b" or "a[0]" could not be
            // reached by a path.
            if (root_name.find_first_of("/[]") != std::string::npos)
                fail("name: a name has no '/', '[' or ']'");
            if (window && rt_.headless()) {
                auto p = e.find("parent");
                scope->left_out.push_back(p == e.end() ? root_name
                                                       : p->get<std::string>() + "/" + root_name);
                continue;
            }
            // One count for the whole Reading, prefab contents included, tested before the object
            // is made: number 200001 is refused. What a procedure makes is not counted.
            if (++made_ > kMaxObjects)
                fail("more than " + std::to_string(kMaxObjects) + " objects in one scene");
            o = rt_.create(root_name, under);
            if (window) ComponentRegistry::mark_window_only(o);
            read_object(e, where, o, doc, scope);
        }
        // A root is an object without a parent or one directly under the object this document
        // hangs from. The others are not listed, since resolve reaches them through their parents'
        // children. The name stored is the one the file uses, which paths in that file go by.
        if (!o->parent() || o->parent() == parent) {
            if (!d.first_root) d.first_root = o;
            scope->roots.emplace_back(root_name, o);
        }
    }
}

}  // namespace

namespace {

// The library's own reader, but an object's members are gathered first and the object made
// once, in one allocation: its own way copies every key each time an object grows (a member's
// key is const), which was about a third of reading a scene file. The same document: members
// in file order, a key written twice keeps its first place and its last value.
class DocumentBuilder {
  public:
    // Filled by put when a value arrives with no container open, which is the whole document.
    SceneJson root;

    // The callbacks return true because nlohmann's parser takes false as a request to stop.
    bool null() { return put(nullptr); }
    bool boolean(bool v) { return put(v); }
    bool number_integer(SceneJson::number_integer_t v) { return put(v); }
    bool number_unsigned(SceneJson::number_unsigned_t v) { return put(v); }
    bool number_float(SceneJson::number_float_t v, const SceneJson::string_t&) { return put(v); }
    bool string(SceneJson::string_t& v) { return put(std::move(v)); }
    bool binary(SceneJson::binary_t& v) { return put(SceneJson::binary(std::move(v))); }
    bool start_object(std::size_t) { return open(true); }
    // A key arrives before its value, so a null holds the place until put fills in the last
    // member.
    bool key(SceneJson::string_t& k) {
        open_[depth_ - 1].members.emplace_back(std::move(k), nullptr);
        return true;
    }
    bool end_object() {
        Open& o = open_[depth_ - 1];
        SceneJson obj(SceneJson::value_t::object);
        auto& members = obj.get_ref<SceneJson::object_t&>();
        members.reserve(o.members.size());
        for (auto& member : o.members) {
            const std::string& k = member.first;
            // Looks through the members placed so far: {"a":1, "b":2, "a":3} comes out as a 3, b
            // 2. The search is linear, so its cost grows with the square of an object's member
            // count.
            auto same = std::find_if(members.begin(), members.end(),
                                     [&k](const auto& m) { return m.first == k; });
            if (same != members.end()) {
                same->second = std::move(member.second);
            } else {
                members.emplace_back(std::move(member.first), std::move(member.second));
            }
        }
        o.members.clear();
        // The level is closed before put is called, so that the finished object lands in the
        // container around it, or in root when there is none.
        --depth_;
        return put(std::move(obj));
    }
    bool start_array(std::size_t) { return open(false); }
    bool end_array() {
        Open& o = open_[depth_ - 1];
        SceneJson arr(SceneJson::value_t::array);
        auto& items = arr.get_ref<SceneJson::array_t&>();
        items.reserve(o.items.size());
        for (auto& v : o.items) items.push_back(std::move(v));
        o.items.clear();
        --depth_;
        return put(std::move(arr));
    }
    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& e) {
        // Leaves the parser at the first syntax error; parse catches it, so a half-built root is
        // not returned.
        throw e;
    }

  private:
    // A container still open: its members or items so far (kept, cleared, for the next one
    // at the same depth).
    struct Open {
        std::vector<std::pair<std::string, SceneJson>> members;
        std::vector<SceneJson> items;
        bool object = false;
    };
    bool open(bool object) {
        // Grows only at a depth not reached before. In [[1],[2]] the outer list uses entry 0, and
        // both inner lists use entry 1, one after the other.
        if (depth_ == open_.size()) open_.emplace_back();
        open_[depth_++].object = object;
        return true;
    }
    template <class V>
    bool put(V&& v) {
        if (depth_ == 0) {
            // Parentheses and not braces: nlohmann can read a braced value as a list and wrap it
            // in an array.
            root = SceneJson(std::forward<V>(v));
        } else if (Open& o = open_[depth_ - 1]; o.object) {
            o.members.back().second = SceneJson(std::forward<V>(v));
        } else {
            o.items.emplace_back(std::forward<V>(v));
        }
        return true;
    }
    std::vector<Open> open_;
    std::size_t depth_ = 0;
};

}  // namespace

// Parses text into a document and turns the library's exceptions into a SceneError that starts
// with `label`, so callers have one type of error to handle.
SceneJson SceneReader::parse(const std::string& text, const std::string& label) {
    try {
        DocumentBuilder b;
        // The returned flag is not needed, since a syntax error leaves through the exception
        // thrown in parse_error.
        SceneJson::sax_parse(text, &b);
        return std::move(b.root);
    } catch (const SceneJson::exception& e) {
        std::string what = e.what();
        // nlohmann prefixes its own codes; the position is what a designer needs.
        if (auto p = what.find("] "); p != std::string::npos) what = what.substr(p + 2);
        throw SceneError(label + ": not a JSON file: " + what);
    }
}

// Reads and parses the named file on each call, without looking among the kept ones; the prefabs
// it places do go through read_parsed.
void SceneReader::build_file(const std::string& path) const {
    build_text(read_whole(path), path, std::filesystem::path(path).parent_path().string());
}

void SceneReader::build_text(const std::string& text, const std::string& label,
                             const std::string& dir) const {
    build_doc(parse(text, label), label, dir);
}

void SceneReader::build_doc(const SceneJson& doc, const std::string& label, const std::string& dir,
                            bool check) const {
    if (!rt_.building_scene())
        throw SceneError(label + ": a scene file is read during a scene build");
    // Marks where this file's objects begin. If 12 are staged before and the file fails after
    // adding 5, those from index 12 on are discarded and the first 12 stay.
    const std::size_t first = rt_.staged_objects().size();
    try {
        Reading r(registry_, rt_, parsed_, check);
        r.registry_shape_ = registry_.shape_source;
        // A bare file name has an empty parent path, which becomes "." here.
        r.build(doc, label, dir.empty() ? "." : dir, nullptr, 0);
        r.finish();
        // Reached only when the build succeeded, so the files of a refused one are not added to
        // the store.
        if (parsed_) parsed_->add(r.files_read);
    } catch (const SceneError&) {
        rt_.discard_staged_since(first);
        throw;
    } catch (const std::exception& e) {
        // A procedure's own failure (an asset it builds from) refuses the file just the same.
        rt_.discard_staged_since(first);
        throw SceneError(label + ": " + e.what());
    }
}

// Parses the file now and leaves the objects to the queued steps. A file that cannot be read or
// parsed does not throw: the error becomes the build's step, so `refused` is called when the steps
// run, just as for an error found while building.
void SceneReader::queue_file(SceneBuild& b, const std::string& path,
                             std::function<void(const SceneError&)> refused) const {
    std::shared_ptr<const SceneJson> doc;
    std::vector<KeptFile> read;
    try {
        doc = read_parsed(path, read);
    } catch (const SceneError& e) {
        b.step([refused, e] { refused(e); });
        return;
    }
    // The parsed file waits here until its build ends, so it does not displace the files of the
    // last finished build. A load that is thrown away leaves this as the only holder, which
    // queued_files clears out on its next call.
    auto& queued = queued_files();
    queued.insert(queued.end(), read.begin(), read.end());
    queue_doc(b, std::move(doc), path, std::filesystem::path(path).parent_path().string(),
              std::move(refused));
}

// Like queue_file for text already in hand. The document itself is not noted for the next build,
// as there is no file whose size and time could be compared.
void SceneReader::queue_text(SceneBuild& b, std::string text, const std::string& label,
                             const std::string& dir,
                             std::function<void(const SceneError&)> refused) const {
    std::shared_ptr<const SceneJson> doc;
    try {
        doc = std::make_shared<const SceneJson>(parse(text, label));
    } catch (const SceneError& e) {
        b.step([refused, e] { refused(e); });
        return;
    }
    queue_doc(b, std::move(doc), label, dir, std::move(refused));
}

// Reads the top keys and the step marks now, so faults in those are known before an object is
// made, and turns the object list into one step per range. The steps share a Build and depend on
// running in the order they were queued.
void SceneReader::queue_doc(SceneBuild& b, std::shared_ptr<const SceneJson> doc,
                            const std::string& label, const std::string& dir,
                            std::function<void(const SceneError&)> refused) const {
    // What the steps share: the file read once, the objects made so far, the fields to set.
    struct Build {
        std::shared_ptr<const SceneJson> doc;
        std::unique_ptr<Reading> reading;
        Reading::Open top;
        std::size_t first = 0;  // the first staged object of the file's
        bool failed = false;
    };
    auto s = std::make_shared<Build>();
    // For the list A, mark 2, B, C the ranges are [0, 1) with weight 1 and [2, 4) with weight 2. A
    // mark gives the weight of the entries after it, and those before the first mark weigh 1.
    std::vector<std::pair<std::size_t, std::size_t>> ranges;  // [from, to) of the objects
    std::vector<double> weights;
    try {
        s->doc = std::move(doc);
        s->reading = std::make_unique<Reading>(registry_, rt_, parsed_, false);
        s->reading->registry_shape_ = registry_.shape_source;
        s->top = s->reading->open(*s->doc, label, dir.empty() ? "." : dir, nullptr, 0);
        const SceneJson& objects = *s->top.objects;
        std::size_t from = 0;
        double weight = 1;
        for (std::size_t i = 0; i < objects.size(); ++i) {
            if (!objects[i].is_object() || !objects[i].contains("step")) continue;
            const double w = step_weight(objects[i]);
            if (w == 0)
                throw SceneError(label + ": objects[" + std::to_string(i) +
                                 "]: step: a step mark is {\"step\": weight}, weight above 0");
            // A mark that opens the list weighs the first step.
            if (i > 0) {
                ranges.emplace_back(from, i);
                weights.push_back(weight);
            }
            from = i + 1;
            weight = w;
        }
        // What follows the last mark becomes a step even when it is empty, so there is at least
        // one step and finish has a place to run.
        ranges.emplace_back(from, objects.size());
        weights.push_back(weight);
    } catch (const SceneError& e) {
        b.step([refused, e] { refused(e); });
        return;
    }
    // The steps capture the runtime and not `this`. The Reading they share also holds a reference
    // to the registry, so both have to outlive the queued steps.
    Runtime& rt = rt_;
    for (std::size_t k = 0; k < ranges.size(); ++k) {
        const bool last = k + 1 == ranges.size();
        b.step(
            [s, &rt, refused, label, range = ranges[k], k, last] {
                // After a failure the remaining steps do nothing, so `refused` is called once for
                // a file.
                if (s->failed) return;
                // Taken when the first step runs and not when it is queued, since other objects
                // may be staged in between and are not this file's to discard.
                if (k == 0) s->first = rt.staged_objects().size();
                try {
                    if (!rt.building_scene())
                        throw SceneError(label + ": a scene file is read during a scene build");
                    s->reading->build_objects(s->top, range.first, range.second);
                    // Waits for the last step because a field set in an early one may name an
                    // object made in a later one.
                    if (last) s->reading->finish();
                } catch (const SceneError& e) {
                    s->failed = true;
                    rt.discard_staged_since(s->first);
                    refused(e);
                } catch (const std::exception& e) {
                    s->failed = true;
                    rt.discard_staged_since(s->first);
                    refused(SceneError(label + ": " + e.what()));
                }
                // The next build of the same files starts from these.
                if (last || s->failed) {
                    std::vector<KeptFile> files;
                    if (s->reading) files = std::move(s->reading->files_read);
                    auto& queued = queued_files();
                    for (auto it = queued.begin(); it != queued.end();) {
                        // Takes out only the entry of this build's own document; the others belong
                        // to loads still queued. A document from queue_text has no entry here.
                        if (it->doc != s->doc) {
                            ++it;
                            continue;
                        }
                        files.push_back(std::move(*it));
                        it = queued.erase(it);
                    }
                    // After a refused build the files of the last good one stay available.
                    if (!s->failed) last_build_files() = std::move(files);
                }
                // The file and its tables go once the last step has used them.
                if (last || s->failed) {
                    // The step functions stay in the SceneBuild after they have run, so the memory
                    // they share is let go by hand. The Reading goes first, as its waiting fields
                    // point into the document.
                    s->reading.reset();
                    s->doc.reset();
                }
            },
            weights[k]);
    }
}

}  // namespace fl
