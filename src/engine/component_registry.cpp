/*
 * Looks up what a scene file names and turns colours and animation clips into JSON and back.
 * Lookups answer a miss with null, false or an empty string, while the colour and clip readers
 * throw FieldError on input they refuse. Besides the registry's own members there are two static
 * maps keyed by object address, one for objects made by a procedure and one for window-only
 * objects. One mutex guards both, and each entry holds the object's lifetime weakly, so an entry
 * is ignored once its object is gone.
 */
#include "engine/component_registry.hpp"

#include <cstdio>
#include <mutex>

namespace fl {

// The first match wins. inherit() puts the base's fields at the front, so a base field is found
// before one of the same name declared on the type itself.
const ComponentRegistry::Field* ComponentRegistry::Type::field(std::string_view n) const {
    for (const auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

// Unlike fields, inherited handlers are appended, so a handler the type had before inherit() ran
// is found ahead of the base's handler of that name.
const ComponentRegistry::HandlerEntry* ComponentRegistry::Type::handler(
    std::string_view base) const {
    for (const auto& h : handlers)
        if (h.name == base) return &h;
    return nullptr;
}

// "Palette.ChooseColor(2)" gives qualifier "Palette", base "ChooseColor" and arg "2". A bad
// argument does not throw: it clears well_formed, which the caller has to check.
ComponentRegistry::HandlerName ComponentRegistry::split_handler(const std::string& handler) {
    HandlerName h;
    std::string head = handler;
    const auto open = handler.find('(');
    if (open != std::string::npos) {
        h.has_arg = true;
        // For "next()" open is 4 and the size 6, so the argument is 6 - 4 - 2 = 0 characters long:
        // empty, yet well formed. "next(2" lacks the closing bracket and leaves arg empty.
        h.well_formed = handler.back() == ')' && handler.size() >= open + 2;
        if (h.well_formed) h.arg = handler.substr(open + 1, handler.size() - open - 2);
        // The argument is cut off before the dot is looked for, so the dot in "Play(a.b)" is not
        // taken for a qualifier.
        head = handler.substr(0, open);
    }
    const auto dot = head.find('.');
    if (dot != std::string::npos) {
        h.qualifier = head.substr(0, dot);
        h.base = head.substr(dot + 1);
    } else {
        h.base = head;
    }
    return h;
}

const ComponentRegistry::Type* ComponentRegistry::find(std::string_view name) const {
    auto it = by_name_.find(name);
    return it == by_name_.end() ? nullptr : it->second;
}

// typeid sees the object's dynamic type, and the match is exact: a class derived from a registered
// one, but not added itself, gives null.
const ComponentRegistry::Type* ComponentRegistry::type_of(const Behaviour& b) const {
    auto it = by_type_.find(std::type_index(typeid(b)));
    return it == by_type_.end() ? nullptr : it->second;
}

const ComponentRegistry::Procedure* ComponentRegistry::procedure(const std::string& name) const {
    auto it = procedures_.find(name);
    return it == procedures_.end() ? nullptr : &it->second;
}

namespace {

// Splits at the first colon, so the rest of the name may hold more of them. True means only that
// the prefix is registered; out may still be null. On false, out is left as it was.
template <class P, class Sources>
bool find_named(const Sources& sources, std::string_view name, P& out) {
    const auto colon = name.find(':');
    if (colon == std::string_view::npos) return false;
    for (const auto& [prefix, source] : sources)
        if (name.substr(0, colon) == prefix) {
            out = source.find(name.substr(colon + 1));
            return true;
        }
    return false;
}

// Asks the sources in the order they were added; the first to return a non-empty name supplies the
// prefix.
template <class T, class Sources>
std::string name_in(const Sources& sources, const T& item) {
    for (const auto& [prefix, source] : sources)
        if (std::string n = source.name_of(item); !n.empty()) return prefix + ":" + n;
    return {};
}

}  // namespace

bool ComponentRegistry::named_mesh(std::string_view name, MeshPtr& out) const {
    return find_named(mesh_sources_, name, out);
}

bool ComponentRegistry::named_material(std::string_view name, MaterialPtr& out) const {
    return find_named(material_sources_, name, out);
}

// known is set only when the result is true; a name without a colon or with an unregistered prefix
// leaves it untouched.
bool ComponentRegistry::names_mesh(std::string_view name, bool& known) const {
    const auto colon = name.find(':');
    if (colon == std::string_view::npos) return false;
    for (const auto& [prefix, source] : mesh_sources_)
        if (name.substr(0, colon) == prefix) {
            const std::string_view rest = name.substr(colon + 1);
            known = source.names ? source.names(rest) : source.find(rest) != nullptr;
            return true;
        }
    return false;
}

std::string ComponentRegistry::mesh_name(const Mesh& m) const {
    return name_in(mesh_sources_, m);
}

std::string ComponentRegistry::material_name(const Material& m) const {
    return name_in(material_sources_, m);
}

namespace {
// What mark_built_by() keeps for one object. The weak pointer lets an entry be recognised as stale
// without keeping the object's lifetime token alive.
struct Mark {
    std::weak_ptr<const void> life;
    std::string name;
    SceneJson args;
    std::vector<MaterialPtr> materials;
};
// Guards marks() and window_marks() alike. It is not recursive, so no function here may call
// another that locks it while holding it.
std::mutex g_marks_mutex;
std::map<const GameObject*, Mark>& marks() {
    static std::map<const GameObject*, Mark> m;
    return m;
}
}  // namespace

void ComponentRegistry::mark_built_by(const GameObject* root, std::string name, SceneJson args,
                                      std::vector<MaterialPtr> materials) {
    if (!root) return;
    std::lock_guard<std::mutex> lock(g_marks_mutex);
    auto& m = marks();
    // Objects come and go with every scene load: forget the ones gone so the list stays small.
    std::erase_if(m, [](const auto& e) { return e.second.life.expired(); });
    // Marking an object again replaces its earlier name, arguments and materials.
    m[root] = {root->lifetime(), std::move(name), std::move(args), std::move(materials)};
}

// Two weak pointers share an owner when neither orders before the other, which is what the pair of
// owner_before() tests checks. An unmarked object gives null.
const std::string* ComponentRegistry::built_by(const GameObject* o) {
    std::lock_guard<std::mutex> lock(g_marks_mutex);
    auto& m = marks();
    auto it = m.find(o);
    // A new object at a gone one's address is not the one marked.
    if (it == m.end() || it->second.life.expired() || it->second.life.owner_before(o->lifetime()) ||
        o->lifetime().owner_before(it->second.life))
        return nullptr;
    // Points into the map's node, which stays put when other marks are added but is gone once this
    // mark is erased, so copy the name if it must last.
    return &it->second.name;
}

SceneJson ComponentRegistry::built_args(const GameObject* o) {
    // built_by() takes the mutex itself and has released it on return; calling it after the lock
    // below would lock the same mutex twice. Its check also means at() is reached only for a
    // marked object.
    if (!built_by(o)) return nullptr;
    std::lock_guard<std::mutex> lock(g_marks_mutex);
    return marks().at(o).args;
}

std::vector<MaterialPtr> ComponentRegistry::built_materials(const GameObject* o) {
    if (!built_by(o)) return {};
    std::lock_guard<std::mutex> lock(g_marks_mutex);
    return marks().at(o).materials;
}

namespace {
// Kept apart from marks(), so an object can be window-only without having been made by a
// procedure, or be both.
std::map<const GameObject*, std::weak_ptr<const void>>& window_marks() {
    static std::map<const GameObject*, std::weak_ptr<const void>> m;
    return m;
}
}  // namespace

void ComponentRegistry::mark_window_only(const GameObject* o) {
    if (!o) return;
    std::lock_guard<std::mutex> lock(g_marks_mutex);
    auto& m = window_marks();
    std::erase_if(m, [](const auto& e) { return e.second.expired(); });
    m[o] = o->lifetime();
}

// Applies the same test as built_by(): the entry must be alive and share its owner with the object
// now at this address.
bool ComponentRegistry::window_only(const GameObject* o) {
    std::lock_guard<std::mutex> lock(g_marks_mutex);
    auto& m = window_marks();
    auto it = m.find(o);
    return it != m.end() && !it->second.expired() && !it->second.owner_before(o->lifetime()) &&
           !o->lifetime().owner_before(it->second);
}

const ComponentRegistry::ProcedureWithArgs* ComponentRegistry::procedure_with_args(
    const std::string& name) const {
    auto it = procedures_with_args_.find(name);
    return it == procedures_with_args_.end() ? nullptr : &it->second;
}

namespace scene_codec {

SceneJson color(Color c) {
    // "#rrggbbaa" when every channel is a whole step of 255, as authored colours are.
    const float ch[4] = {c.r, c.g, c.b, c.a};
    int v[4];
    bool steps = true;
    for (int i = 0; i < 4; ++i) {
        v[i] = static_cast<int>(std::lround(ch[i] * 255.0f));
        // The step must give back exactly the same float, or the short form would change the
        // colour. 200 / 255 passes; 0.5 rounds to step 128, and 128 / 255 is not 0.5, so such a
        // colour is written as four numbers.
        steps = steps && v[i] >= 0 && v[i] <= 255 && v[i] / 255.0f == ch[i];
    }
    if (steps) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", v[0], v[1], v[2], v[3]);
        return buf;
    }
    return {number(c.r), number(c.g), number(c.b), number(c.a)};
}

Color read_color(const SceneJson& j) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#')
            throw FieldError("expected a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a]");
        // Alpha starts at 255, so "#rrggbb", which fills only the first three, reads as opaque.
        int v[4] = {0, 0, 0, 255};
        // Two digits per channel after the '#': 7 characters give 3 rounds, 9 give 4.
        for (std::size_t i = 0; i < (s.size() - 1) / 2; ++i) {
            const char* at = s.data() + 1 + i * 2;
            unsigned x = 0;
            // from_chars stops at the first character that is not a digit and still reports
            // success, so "1g" would read as 1; comparing the end pointer catches that.
            auto r = std::from_chars(at, at + 2, x, 16);
            if (r.ec != std::errc() || r.ptr != at + 2)
                throw FieldError("'" + s + "' is not a colour in hexadecimal digits");
            v[i] = static_cast<int>(x);
        }
        return Color::rgb(v[0], v[1], v[2], v[3]);
    }
    float f[4];
    read_floats<4>(j, f, "r, g, b, a");
    return {f[0], f[1], f[2], f[3]};
}

}  // namespace scene_codec

namespace {
// Indexed by AnimProperty when writing and cast back from the index when reading, so the order
// must follow the enum's values. The reader's loop bound of 4 has to grow with the list.
const char* const kProperties[] = {"position", "rotation", "scale", "active"};
}

// A null clip is written as null, which read() refuses. loop and path are left out when false or
// empty.
SceneJson FieldCodec<ClipPtr>::write(const ClipPtr& clip, SceneWriteContext& c) {
    if (!clip) return nullptr;
    SceneJson j;
    j["name"] = clip->name;
    j["length"] = scene_codec::number(clip->length);
    if (clip->loop) j["loop"] = true;
    SceneJson tracks = SceneJson::array();
    for (const auto& t : clip->tracks) {
        SceneJson tj;
        if (!t.path.empty()) tj["path"] = t.path;
        tj["property"] = kProperties[static_cast<int>(t.property)];
        SceneJson keys = SceneJson::array();
        for (const auto& k : t.keys) {
            SceneJson kj = FieldCodec<Vec3>::write(k.value, c);
            // Puts the time ahead of the value's three numbers, giving the [time, x, y, z] that
            // read() expects.
            kj.insert(kj.begin(), scene_codec::number(k.time));
            keys.push_back(kj);
        }
        tj["keys"] = keys;
        tracks.push_back(tj);
    }
    j["tracks"] = tracks;
    return j;
}

void FieldCodec<ClipPtr>::read(const SceneJson& j, ClipPtr& clip, SceneReadContext&) {
    // Animations play what they hold without asking: no clip is ever null.
    if (!j.is_object()) throw FieldError("expected a clip (an object with name and tracks)");
    // Filled apart from the caller's clip and handed over at the very end, so a FieldError on the
    // way leaves the old clip in place. Keys that are absent keep AnimationClip's defaults.
    auto c = std::make_shared<AnimationClip>();
    for (const auto& [k, v] : j.items()) {
        if (k == "name") {
            if (!v.is_string()) throw FieldError("clip name: expected a text");
            c->name = v.get<std::string>();
        } else if (k == "length") {
            // The test that follows is written as "not more than 0" so that NaN is refused as
            // well.
            c->length = scene_codec::read_float(v);
            // Sampling wraps and clamps by the length.
            if (!(c->length > 0)) throw FieldError("clip length: more than 0 seconds");
        } else if (k == "loop") {
            if (!v.is_boolean()) throw FieldError("clip loop: expected true or false");
            c->loop = v.get<bool>();
        } else if (k == "tracks") {
            if (!v.is_array()) throw FieldError("clip tracks: expected a list");
            for (const auto& tj : v) {
                if (!tj.is_object()) throw FieldError("clip track: expected an object");
                AnimTrack t;
                bool has_property = false;
                for (const auto& [tk, tv] : tj.items()) {
                    if (tk == "path") {
                        if (!tv.is_string()) throw FieldError("track path: expected a text");
                        t.path = tv.get<std::string>();
                    } else if (tk == "property") {
                        bool known = false;
                        for (int i = 0; i < 4; ++i)
                            if (tv.is_string() && tv.get<std::string>() == kProperties[i]) {
                                t.property = static_cast<AnimProperty>(i);
                                known = true;
                            }
                        if (!known)
                            throw FieldError(
                                "track property: one of position, rotation, scale, active");
                        has_property = true;
                    } else if (tk == "keys") {
                        if (!tv.is_array()) throw FieldError("track keys: expected a list");
                        // Lets the first key have any time, negative ones included. Equal times
                        // pass: 0, 1, 1 is accepted, while 0, 2, 1 throws at the third key.
                        float last = -std::numeric_limits<float>::infinity();
                        for (const auto& kj : tv) {
                            float f[4];
                            scene_codec::read_floats<4>(kj, f, "time, x, y, z");
                            // Sampling looks keys up in time order.
                            if (f[0] < last)
                                throw FieldError("track keys: times must not decrease");
                            last = f[0];
                            t.keys.push_back({f[0], {f[1], f[2], f[3]}});
                        }
                    } else {
                        throw FieldError("track: unknown key '" + tk + "'");
                    }
                }
                // Can be judged only after the loop, since the track's keys may come in any order.
                // A track without "keys" is accepted and stays empty.
                if (!has_property) throw FieldError("track: no property");
                c->tracks.push_back(std::move(t));
            }
        } else {
            throw FieldError("clip: unknown key '" + k + "'");
        }
    }
    clip = std::move(c);
}

}  // namespace fl
