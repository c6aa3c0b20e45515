/*
 * Converts field values to JSON and back through pairs of static write and read functions,
 * selected at compile time by template specialisation. Containers hand each element to its own
 * codec, while references to objects, materials and meshes are resolved by the abstract contexts.
 * A value of the wrong shape or range raises FieldError; the container codecs catch it, put the
 * item's index or key in front and throw it on, so nested errors spell out a path. The containers
 * read into a temporary and assign it last, so a failed read leaves the field unchanged.
 */
#pragma once
// How a component field is written to a scene file and read back: one codec per value type,
// chosen from the member's own type, so a component declares a field by name and member
// pointer only. Objects, materials and meshes go through the reader's and writer's tables.
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/animation_clip.hpp"
#include "engine/color.hpp"
#include "engine/handle.hpp"
#include "engine/material.hpp"
#include "engine/math.hpp"
#include "engine/mesh.hpp"

namespace fl {

// Declarations suffice here, but a codec for a component type calls into both classes, so their
// full definitions must be visible where it is instantiated.
class Behaviour;
class GameObject;

// Keys keep the order they are written in, so a file reads name first, components last.
using SceneJson = nlohmann::ordered_json;

// A field's value is not what its type needs; the reader adds the file, object and field.
class FieldError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Turns references into JSON during a write. Codecs of plain values take it too and ignore it, so
// that containers can call every element codec in the same way.
class SceneWriteContext {
  public:
    virtual ~SceneWriteContext() = default;
    // A path from the scene's roots, or null.
    virtual SceneJson object_ref(const GameObject* o) = 0;
    virtual SceneJson material_ref(const MaterialPtr& m) = 0;
    virtual SceneJson mesh_ref(const MeshPtr& m) = 0;
    // The object whose component has this handler (for calls written by handler name).
    virtual SceneJson handler_target(const std::string& handler) = 0;
};

// The reading counterpart. A null from object() is a valid answer meaning no object, and the
// component codecs below pass it on as a null pointer.
class SceneReadContext {
  public:
    virtual ~SceneReadContext() = default;
    virtual GameObject* object(const SceneJson& ref) = 0;
    virtual MaterialPtr material(const SceneJson& ref) = 0;
    virtual MeshPtr mesh(const SceneJson& ref) = 0;
    // A call of a handler on the object at `target` (its first component that has it).
    virtual std::function<void()> call(const SceneJson& target, const std::string& handler) = 0;
};

// Names of an enum's values, in order, for the enums a designer reads; others are numbers.
template <class E>
struct EnumNames {
    // A null list marks an enum that is written as a number; the codec tests it before it looks at
    // any name.
    static constexpr const char* const* names = nullptr;
    static constexpr std::size_t count = 0;
};
// What a specialisation holds, its count taken from the list itself:
// `template <> struct EnumNames<Anchor> : NamesOf<kAnchors> {};`
template <const auto& List>
struct NamesOf {
    // The position in the list is the enum's numeric value, so the list must follow the
    // declaration, starting at 0 and without gaps. Reordering it changes the meaning of existing
    // files.
    static constexpr const char* const* names = List;
    static constexpr std::size_t count = std::size(List);
};

namespace scene_codec {

// Angles in degrees (in tenths at the finest) that give q back bit for bit through
// Quat::euler, for a file to show a designer in place of the quaternion; none where no such
// angles do. Of the angles that do, the ones nearest zero (-35, not 325).
inline std::optional<Vec3> euler_of(Quat q) {
    const Vec3 e = q.euler_angles();
    // Gives the angle rounded to a tenth and its twin a full turn away, the one nearer zero first:
    // 324.96 gives -35 and 325, 90 gives 90 and -270, and 359.97 rounds to 360 and so gives 0 and
    // -360.
    auto near = [](float d) {
        float r = std::round(d * 10) / 10;
        if (r >= 360 || r == 0) r = r >= 360 ? r - 360 : 0;  // and no -0 in the file
        return std::array<float, 2>{r > 180 ? r - 360 : r, r > 180 ? r : r - 360};
    };
    const auto xs = near(e.x), ys = near(e.y), zs = near(e.z);
    // Compares bits, not values, because == would accept 0 for -0 and the file would then not
    // restore the same quaternion.
    auto same = [](Quat a, Quat b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    // Tries up to eight combinations. The twins name the same rotation but may differ in sign or
    // last bit once converted, so each is checked; the first match wins, which favours angles near
    // zero.
    for (float x : xs)
        for (float y : ys)
            for (float z : zs)
                if (same(Quat::euler(x, y, z), q)) return Vec3{x, y, z};
    return std::nullopt;
}

// The shortest decimal that reads back as the same float, so files stay readable and exact.
inline SceneJson number(float v) {
    // JSON has no notation for NaN or infinity.
    if (!std::isfinite(v)) throw FieldError("a number that is not finite cannot be written");
    // Whole numbers as integers ("760", not "760.0"); -0 keeps its sign, as the engine does.
    if (v == std::floor(v) && std::fabs(v) < 1e7f && !(v == 0 && std::signbit(v)))
        return static_cast<std::int64_t>(v);
    char buf[32];
    // Widening 0.1f straight to double would print as 0.10000000149011612. The shortest text for
    // the float is "0.1", and parsing that as a double makes the file show 0.1, which narrows back
    // to the same float. The buffer has ample room for the longest such text and its terminator.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    *r.ptr = 0;
    return std::strtod(buf, nullptr);
}

inline float read_float(const SceneJson& j) {
    // Integers count as numbers here, which is needed because number() writes whole floats as
    // integers.
    if (!j.is_number()) throw FieldError("expected a number, got " + std::string(j.type_name()));
    const double d = j.get<double>();
    // Checked while still a double, since converting a value beyond the float range is undefined
    // behaviour.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
        throw FieldError("number out of range");
    return static_cast<float>(d);
}

template <std::size_t N>
void read_floats(const SceneJson& j, float* out, const char* what) {
    // The length must match exactly. An error in a later item leaves earlier ones already stored
    // in out, so callers pass a local array and copy it once the call has succeeded.
    if (!j.is_array() || j.size() != N)
        throw FieldError("expected " + std::string(what) + " (" + std::to_string(N) + " numbers)");
    for (std::size_t i = 0; i < N; ++i) out[i] = read_float(j[i]);
}

SceneJson color(Color c);
Color read_color(const SceneJson& j);

}  // namespace scene_codec

// Left without a definition on purpose of the lookup: a field type with no matching specialisation
// fails to compile. The second parameter exists for the enable_if conditions below.
template <class T, class = void>
struct FieldCodec;

template <>
struct FieldCodec<bool> {
    static SceneJson write(bool v, SceneWriteContext&) { return v; }
    static void read(const SceneJson& j, bool& v, SceneReadContext&) {
        // Numbers are not converted, so 0 and 1 are refused.
        if (!j.is_boolean()) throw FieldError("expected true or false");
        v = j.get<bool>();
    }
};

// Covers all integer widths; bool also counts as integral in C++ and is excluded because it has
// its own codec.
template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static SceneJson write(T v, SceneWriteContext&) { return v; }
    static void read(const SceneJson& j, T& v, SceneReadContext&) {
        // Tests how the number is stored, not its value, so 3.0 is refused although it is whole.
        if (!j.is_number_integer()) throw FieldError("expected a whole number");
        if constexpr (std::is_signed_v<T>) {
            // The JSON parser stores non-negative integers as unsigned, so negative ones take this
            // branch. For an 8-bit signed field, -128 passes and -129 is refused.
            if (!j.is_number_unsigned()) {
                const auto x = j.get<std::int64_t>();
                if (x < std::numeric_limits<T>::min() || x > std::numeric_limits<T>::max())
                    throw FieldError("whole number out of range");
                v = static_cast<T>(x);
                return;
            }
        } else if (!j.is_number_unsigned()) {
            throw FieldError("expected a whole number of at least 0");
        }
        const auto x = j.get<std::uint64_t>();
        // Compared at full width before the cast: 300 for an 8-bit unsigned field is refused here,
        // where a bare cast would store 44.
        if (x > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
            throw FieldError("whole number out of range");
        v = static_cast<T>(x);
    }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static SceneJson write(T v, SceneWriteContext&) {
        // Floats go through the shortest-decimal helper. A double needs no such step, as the JSON
        // library already prints it so that it reads back exactly.
        if constexpr (std::is_same_v<T, float>) {
            return scene_codec::number(v);
        } else {
            if (!std::isfinite(v))
                throw FieldError("a number that is not finite cannot be written");
            return v;
        }
    }
    static void read(const SceneJson& j, T& v, SceneReadContext&) {
        if constexpr (std::is_same_v<T, float>) {
            v = scene_codec::read_float(j);
        } else {
            if (!j.is_number()) throw FieldError("expected a number");
            v = j.get<double>();
        }
    }
};

// Writes the name where one exists and the number otherwise. Reading accepts both forms, so a
// named enum may also be given as a number.
template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    using U = std::underlying_type_t<E>;
    static SceneJson write(E v, SceneWriteContext&) {
        // A negative value becomes a huge index in this cast, fails the bound and is written as a
        // number. With names "Left" and "Right", 1 gives "Right" and 5 gives 5.
        const auto i = static_cast<std::size_t>(v);
        if (EnumNames<E>::names && i < EnumNames<E>::count) return EnumNames<E>::names[i];
        return static_cast<std::int64_t>(v);
    }
    static void read(const SceneJson& j, E& v, SceneReadContext& c) {
        if (j.is_string() && EnumNames<E>::names) {
            for (std::size_t i = 0; i < EnumNames<E>::count; ++i)
                if (j.get<std::string>() == EnumNames<E>::names[i]) {
                    v = static_cast<E>(i);
                    return;
                }
            // The accepted names go into the message, so whoever edits the file can correct it
            // without the source.
            std::string all;
            for (std::size_t i = 0; i < EnumNames<E>::count; ++i)
                all += (i ? ", " : "") + std::string(EnumNames<E>::names[i]);
            throw FieldError("unknown value '" + j.get<std::string>() + "' (one of " + all + ")");
        }
        // Reusing the integer codec brings its range check: 300 is refused for an enum stored in 8
        // unsigned bits. Whether the number belongs to a declared enumerator is not checked.
        U u{};
        FieldCodec<U>::read(j, u, c);
        v = static_cast<E>(u);
    }
};

template <>
struct FieldCodec<std::string> {
    static SceneJson write(const std::string& v, SceneWriteContext&) { return v; }
    static void read(const SceneJson& j, std::string& v, SceneReadContext&) {
        if (!j.is_string()) throw FieldError("expected a text");
        v = j.get<std::string>();
    }
};

template <>
struct FieldCodec<Vec2> {
    static SceneJson write(Vec2 v, SceneWriteContext&) {
        // A brace list of numbers becomes a JSON array; the library makes an object only when
        // every element is itself a pair starting with a string.
        return {scene_codec::number(v.x), scene_codec::number(v.y)};
    }
    static void read(const SceneJson& j, Vec2& v, SceneReadContext&) {
        float f[2];
        scene_codec::read_floats<2>(j, f, "x, y");
        v = {f[0], f[1]};
    }
};

template <>
struct FieldCodec<Vec3> {
    static SceneJson write(Vec3 v, SceneWriteContext&) {
        return {scene_codec::number(v.x), scene_codec::number(v.y), scene_codec::number(v.z)};
    }
    static void read(const SceneJson& j, Vec3& v, SceneReadContext&) {
        float f[3];
        scene_codec::read_floats<3>(j, f, "x, y, z");
        v = {f[0], f[1], f[2]};
    }
};

template <>
struct FieldCodec<Quat> {
    static SceneJson write(Quat q, SceneWriteContext&) {
        return {scene_codec::number(q.x), scene_codec::number(q.y), scene_codec::number(q.z),
                scene_codec::number(q.w)};
    }
    static void read(const SceneJson& j, Quat& q, SceneReadContext&) {
        float f[4];
        scene_codec::read_floats<4>(j, f, "x, y, z, w");
        // The parts are taken as they stand, without normalising, so a written quaternion comes
        // back unchanged.
        q = {f[0], f[1], f[2], f[3]};
    }
};

template <>
struct FieldCodec<Color> {
    static SceneJson write(Color c, SceneWriteContext&) { return scene_codec::color(c); }
    static void read(const SceneJson& j, Color& c, SceneReadContext&) {
        c = scene_codec::read_color(j);
    }
};

template <>
struct FieldCodec<GameObject*> {
    static SceneJson write(const GameObject* o, SceneWriteContext& c) { return c.object_ref(o); }
    static void read(const SceneJson& j, GameObject*& o, SceneReadContext& c) { o = c.object(j); }
};

template <>
struct FieldCodec<Handle<GameObject>> {
    static SceneJson write(const Handle<GameObject>& h, SceneWriteContext& c) {
        return c.object_ref(h.get());
    }
    static void read(const SceneJson& j, Handle<GameObject>& h, SceneReadContext& c) {
        h = c.object(j);
    }
};

// A component on another object: written as that object's path; read as its first
// component of the field's type.
template <class T>
struct FieldCodec<T*, std::enable_if_t<std::is_base_of_v<Behaviour, T>>> {
    static SceneJson write(const T* t, SceneWriteContext& c) {
        if (!t) return nullptr;
        // The file stores only the object's path and reading takes the first component of the
        // type. A reference to a second one would come back pointing at the first, so the write is
        // refused.
        if (t->game_object()->template get<T>() != t)
            throw FieldError("refers to a component that is not the first of its kind on " +
                             c.object_ref(t->game_object()).dump());
        return c.object_ref(t->game_object());
    }
    static void read(const SceneJson& j, T*& t, SceneReadContext& c) {
        GameObject* o = c.object(j);
        // A null reference clears the field, whereas an object that lacks the component is an
        // error.
        if (!o) {
            t = nullptr;
            return;
        }
        t = o->template get<T>();
        if (!t) throw FieldError("object " + j.dump() + " has no component of the field's type");
    }
};

template <class T>
struct FieldCodec<Handle<T>, std::enable_if_t<std::is_base_of_v<Behaviour, T>>> {
    static SceneJson write(const Handle<T>& h, SceneWriteContext& c) {
        return FieldCodec<T*>::write(h.get(), c);
    }
    static void read(const SceneJson& j, Handle<T>& h, SceneReadContext& c) {
        // Reads through a plain pointer and assigns at the end, so an error leaves the handle as
        // it was.
        T* t = nullptr;
        FieldCodec<T*>::read(j, t, c);
        h = t;
    }
};

template <>
struct FieldCodec<MaterialPtr> {
    static SceneJson write(const MaterialPtr& m, SceneWriteContext& c) { return c.material_ref(m); }
    static void read(const SceneJson& j, MaterialPtr& m, SceneReadContext& c) { m = c.material(j); }
};

template <>
struct FieldCodec<MeshPtr> {
    static SceneJson write(const MeshPtr& m, SceneWriteContext& c) { return c.mesh_ref(m); }
    static void read(const SceneJson& j, MeshPtr& m, SceneReadContext& c) { m = c.mesh(j); }
};

// A clip with its tracks and key frames, written where it is used.
template <>
struct FieldCodec<ClipPtr> {
    static SceneJson write(const ClipPtr& clip, SceneWriteContext& c);
    static void read(const SceneJson& j, ClipPtr& clip, SceneReadContext& c);
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static SceneJson write(const std::vector<T>& v, SceneWriteContext& c) {
        SceneJson out = SceneJson::array();
        for (const auto& e : v) out.push_back(FieldCodec<T>::write(e, c));
        return out;
    }
    static void read(const SceneJson& j, std::vector<T>& v, SceneReadContext& c) {
        if (!j.is_array()) throw FieldError("expected a list");
        std::vector<T> out;
        out.reserve(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            // Every item starts from its type's default value, not from what the field held at
            // that index.
            T e{};
            try {
                FieldCodec<T>::read(j[i], e, c);
            } catch (const FieldError& err) {
                // Nested lists add one prefix per level: for a list of float lists, [[1], ["a"]]
                // reports "item 1: item 0: expected a number, got string".
                throw FieldError("item " + std::to_string(i) + ": " + err.what());
            }
            out.push_back(std::move(e));
        }
        v = std::move(out);
    }
};

// A renderer's or a palette's materials: behaviours paint them without asking, so none is
// null.
template <>
struct FieldCodec<std::vector<MaterialPtr>> {
    static SceneJson write(const std::vector<MaterialPtr>& v, SceneWriteContext& c) {
        SceneJson out = SceneJson::array();
        for (const auto& m : v) out.push_back(c.material_ref(m));
        return out;
    }
    static void read(const SceneJson& j, std::vector<MaterialPtr>& v, SceneReadContext& c) {
        if (!j.is_array()) throw FieldError("expected a list of material names");
        std::vector<MaterialPtr> out;
        for (std::size_t i = 0; i < j.size(); ++i) {
            // Refused before the context is asked; a single material field, in contrast, hands a
            // null on to the context.
            if (j[i].is_null()) throw FieldError("item " + std::to_string(i) + ": not a material");
            try {
                out.push_back(c.material(j[i]));
            } catch (const FieldError& err) {
                throw FieldError("item " + std::to_string(i) + ": " + err.what());
            }
        }
        v = std::move(out);
    }
};

template <class T, std::size_t N>
struct FieldCodec<std::array<T, N>> {
    static SceneJson write(const std::array<T, N>& v, SceneWriteContext& c) {
        SceneJson out = SceneJson::array();
        for (const auto& e : v) out.push_back(FieldCodec<T>::write(e, c));
        return out;
    }
    static void read(const SceneJson& j, std::array<T, N>& v, SceneReadContext& c) {
        // Both missing and surplus items are errors, so a fixed-size field is never filled in
        // part.
        if (!j.is_array() || j.size() != N)
            throw FieldError("expected a list of " + std::to_string(N));
        std::array<T, N> out{};
        for (std::size_t i = 0; i < N; ++i) {
            try {
                FieldCodec<T>::read(j[i], out[i], c);
            } catch (const FieldError& err) {
                throw FieldError("item " + std::to_string(i) + ": " + err.what());
            }
        }
        v = out;
    }
};

template <class T>
struct FieldCodec<std::map<std::string, T>> {
    static SceneJson write(const std::map<std::string, T>& m, SceneWriteContext& c) {
        SceneJson out = SceneJson::object();
        // std::map iterates in key order, so the file lists entries sorted by key whatever order
        // they were added in.
        for (const auto& [k, e] : m) out[k] = FieldCodec<T>::write(e, c);
        return out;
    }
    static void read(const SceneJson& j, std::map<std::string, T>& m, SceneReadContext& c) {
        if (!j.is_object()) throw FieldError("expected an object of named values");
        std::map<std::string, T> out;
        for (const auto& [k, e] : j.items()) {
            try {
                // Indexing creates a default entry that the codec then fills in place; if that
                // throws, the entry disappears with the temporary map.
                FieldCodec<T>::read(e, out[k], c);
            } catch (const FieldError& err) {
                throw FieldError("'" + k + "': " + err.what());
            }
        }
        // Replaces the whole map, so keys the field held before but the file does not name are
        // gone.
        m = std::move(out);
    }
};

}  // namespace fl
