#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "nrbf/nrbf_format.hpp"

namespace fl {

// The object graph of one decoded NRBF serialization: every object by its id, the libraries,
// and the root. References between objects stay ids; the reader guarantees each resolves.
class NrbfDocument {
  public:
    // One value of a primitive type. Signed kinds (and TimeSpan) widen to int64, unsigned ones
    // (and DateTime) to uint64, Single and Double to double; Char and Decimal keep their text.
    struct Primitive {
        NrbfPrimitive type = NrbfPrimitive::Int32;
        std::variant<bool, std::int64_t, std::uint64_t, double, std::string> value;

        bool operator==(const Primitive&) const = default;
    };
    struct Null {
        bool operator==(const Null&) const = default;
    };
    struct Reference {
        std::int32_t id = 0;
        bool operator==(const Reference&) const = default;
    };
    using Value = std::variant<Null, Primitive, Reference>;

    // How a class record describes one member.
    struct Member {
        std::string name;
        NrbfBinaryType type = NrbfBinaryType::Primitive;
        NrbfPrimitive primitive = NrbfPrimitive::Null;  // Primitive and PrimitiveArray only
        std::string class_name;                         // SystemClass and Class only
        std::int32_t library_id = 0;                    // Class only

        bool operator==(const Member&) const = default;
    };
    // Shared by every object that reuses it through ClassWithId.
    struct ClassLayout {
        std::string name;
        std::int32_t library_id = 0;
        std::vector<Member> members;
    };
    struct ClassObject {
        std::shared_ptr<const ClassLayout> layout;
        std::vector<Value> values;  // one per member, in member order
    };
    // A single-dimension array of primitives, kept as the stream's little-endian bytes.
    struct ArrayObject {
        NrbfPrimitive element = NrbfPrimitive::Int32;
        std::int32_t length = 0;
        std::vector<std::uint8_t> raw;

        std::vector<std::int32_t> int32s() const;  // throws NrbfError unless Int32 elements
        std::vector<bool> booleans() const;        // throws NrbfError unless Boolean elements
    };
    struct StringObject {
        std::string value;
    };
    using Object = std::variant<ClassObject, ArrayObject, StringObject>;

    std::int32_t root_id = 0;
    std::map<std::int32_t, std::string> libraries;
    std::unordered_map<std::int32_t, Object> objects;

    const Object* find(std::int32_t id) const;
    // The root object as a class; throws NrbfError when it is something else.
    const ClassObject& root_class() const;
};

}  // namespace fl
