/*
 * Turns the bytes of one NRBF stream into an NrbfDocument. After the header, the loop in run reads
 * either the next top-level record or, while frames_ holds an unfinished class object, the next
 * member value of the innermost one. The read functions share one cursor, pos_, and put what they
 * decode into doc_; class layouts also go into layouts_ so that a later ClassWithId can reuse
 * them. References may point forward, so they are checked once, at MessageEnd. A failure throws,
 * and the partly built document is lost with the reader.
 */
#include "nrbf/nrbf_reader.hpp"

#include <cstring>
#include <string_view>

#include "nrbf/nrbf_error.hpp"

namespace fl {
namespace {

// Gives error messages a readable name for a record byte. It names record types the reader refuses
// as well, so that the message says what was found.
std::string record_name(std::uint8_t code) {
    switch (static_cast<NrbfRecordType>(code)) {
        case NrbfRecordType::SerializedStreamHeader:
            return "SerializationHeaderRecord";
        case NrbfRecordType::ClassWithId:
            return "ClassWithId";
        case NrbfRecordType::SystemClassWithMembers:
            return "SystemClassWithMembers";
        case NrbfRecordType::ClassWithMembers:
            return "ClassWithMembers";
        case NrbfRecordType::SystemClassWithMembersAndTypes:
            return "SystemClassWithMembersAndTypes";
        case NrbfRecordType::ClassWithMembersAndTypes:
            return "ClassWithMembersAndTypes";
        case NrbfRecordType::BinaryObjectString:
            return "BinaryObjectString";
        case NrbfRecordType::BinaryArray:
            return "BinaryArray";
        case NrbfRecordType::MemberPrimitiveTyped:
            return "MemberPrimitiveTyped";
        case NrbfRecordType::MemberReference:
            return "MemberReference";
        case NrbfRecordType::ObjectNull:
            return "ObjectNull";
        case NrbfRecordType::MessageEnd:
            return "MessageEnd";
        case NrbfRecordType::BinaryLibrary:
            return "BinaryLibrary";
        case NrbfRecordType::ObjectNullMultiple256:
            return "ObjectNullMultiple256";
        case NrbfRecordType::ObjectNullMultiple:
            return "ObjectNullMultiple";
        case NrbfRecordType::ArraySinglePrimitive:
            return "ArraySinglePrimitive";
        case NrbfRecordType::ArraySingleObject:
            return "ArraySingleObject";
        case NrbfRecordType::ArraySingleString:
            return "ArraySingleString";
        case NrbfRecordType::MethodCall:
            return "MethodCall";
        case NrbfRecordType::MethodReturn:
            return "MethodReturn";
    }
    // std::to_string prints the byte as a number, so a byte of 200 gives "unknown record type
    // 200".
    return "unknown record type " + std::to_string(code);
}

}  // namespace

// Each call builds its own reader, so no cursor, layout or frame carries over from one stream to
// the next. The reader keeps a view of the bytes, which must stay valid until the call returns.
NrbfDocument NrbfReader::read(std::span<const std::uint8_t> bytes) {
    NrbfReader reader(bytes);
    return reader.run();
}

// Throws unless n more bytes are left; it does not move pos_. Comparing n with remaining() rather
// than testing pos_ + n against the size keeps a huge n from wrapping around.
void NrbfReader::need(std::size_t n) const {
    if (n > remaining()) {
        throw NrbfError("truncated: " + std::to_string(n) + " bytes needed, " +
                            std::to_string(remaining()) + " left",
                        pos_);
    }
}

std::uint8_t NrbfReader::u8() {
    need(1);
    return bytes_[pos_++];
}

// Reads a fixed-size value by copying its bytes in the machine's own byte order. The copy goes
// through memcpy because pos_ can stand at an address that is not aligned for T.
template <typename T>
T NrbfReader::raw() {
    need(sizeof(T));
    T value;
    std::memcpy(&value, bytes_.data() + pos_, sizeof(T));
    pos_ += sizeof(T);
    return value;
}

std::int32_t NrbfReader::i32() {
    return raw<std::int32_t>();
}

// Reads a length-prefixed string. The length comes in groups of seven bits, lowest group first,
// and a set top bit means another byte follows: 0xAC 0x02 gives 0x2C + (2 << 7) = 44 + 256 = 300.
std::string NrbfReader::lps() {
    const std::size_t at = pos_;
    std::uint32_t length = 0;
    for (int shift = 0;; shift += 7) {
        const std::uint8_t b = u8();
        // The fifth byte supplies bits 28 and up. Capping it at 0x07 keeps the length within
        // 0x7fffffff and also rules out a continuation bit, which is what ends this loop after
        // five bytes at the latest.
        if (shift == 28 && b > 0x07) throw NrbfError("string length out of range", at);
        length |= static_cast<std::uint32_t>(b & 0x7f) << shift;
        if ((b & 0x80) == 0) break;
    }
    // The check comes before the string is built, so a false length fails here instead of causing
    // a large allocation.
    need(length);
    std::string out(reinterpret_cast<const char*>(bytes_.data() + pos_), length);
    pos_ += length;
    return out;
}

// Reads a bare value, with no record byte before it, as the given type. Signed integers widen to
// int64, unsigned ones to uint64 and Single to double, so p.type has to be kept to know the width
// in the stream. NrbfWriter::primitive relies on the same pairing of type and stored alternative.
NrbfDocument::Primitive NrbfReader::read_primitive(NrbfPrimitive type) {
    NrbfDocument::Primitive p;
    p.type = type;
    switch (type) {
        case NrbfPrimitive::Boolean:
            p.value = u8() != 0;
            break;
        case NrbfPrimitive::Byte:
            p.value = std::uint64_t{u8()};
            break;
        case NrbfPrimitive::SByte:
            p.value = std::int64_t{raw<std::int8_t>()};
            break;
        case NrbfPrimitive::Int16:
            p.value = std::int64_t{raw<std::int16_t>()};
            break;
        case NrbfPrimitive::UInt16:
            p.value = std::uint64_t{raw<std::uint16_t>()};
            break;
        case NrbfPrimitive::Int32:
            p.value = std::int64_t{raw<std::int32_t>()};
            break;
        case NrbfPrimitive::UInt32:
            p.value = std::uint64_t{raw<std::uint32_t>()};
            break;
        case NrbfPrimitive::Int64:
        // TimeSpan and, below, DateTime are kept as their raw 64 bits, so writing them back gives
        // the same bytes.
        case NrbfPrimitive::TimeSpan:
            p.value = raw<std::int64_t>();
            break;
        case NrbfPrimitive::UInt64:
        case NrbfPrimitive::DateTime:
            p.value = raw<std::uint64_t>();
            break;
        case NrbfPrimitive::Single:
            p.value = double{raw<float>()};
            break;
        case NrbfPrimitive::Double:
            p.value = raw<double>();
            break;
        case NrbfPrimitive::Decimal:
            // A Decimal travels as text and stays text, so no digits are lost to a conversion.
            p.value = lps();
            break;
        case NrbfPrimitive::Char: {
            // One UTF-8 encoded character; the lead byte tells its length.
            const std::uint8_t lead = u8();
            // Counts the bytes after the lead. For 0xC3 0xA9 the lead is at least 0xC0 but below
            // 0xE0, so extra is 1 and the text becomes both bytes.
            std::size_t extra = 0;
            if (lead >= 0xf0 && lead < 0xf8)
                extra = 3;
            else if (lead >= 0xe0)
                extra = 2;
            else if (lead >= 0xc0)
                extra = 1;
            // Bytes 0x80 to 0xBF are continuation bytes and cannot start a character; 0xF8 and
            // above start none in UTF-8. The offset is pos_ - 1 because u8 has already stepped
            // past the lead.
            if (lead >= 0xf8 || (lead >= 0x80 && lead < 0xc0)) {
                throw NrbfError("bad UTF-8 lead byte in Char", pos_ - 1);
            }
            need(extra);
            std::string text(1, static_cast<char>(lead));
            text.append(reinterpret_cast<const char*>(bytes_.data() + pos_), extra);
            pos_ += extra;
            p.value = std::move(text);
            break;
        }
        default:
            throw NrbfError(
                "primitive type " + std::to_string(static_cast<int>(type)) + " has no value", pos_);
    }
    return p;
}

// Moves a decoded object into the document under its id. emplace leaves an existing entry alone,
// so a second definition is noticed and refused rather than replacing the first. Id 0 is kept
// free, which lets read_member_value use it as a placeholder.
void NrbfReader::register_object(std::int32_t id, NrbfDocument::Object object, std::size_t at) {
    if (id == 0) throw NrbfError("object id 0 is not allowed", at);
    if (!doc_.objects.emplace(id, std::move(object)).second) {
        throw NrbfError("object id " + std::to_string(id) + " defined twice", at);
    }
}

// Checks the first record and stores the root id. The root object cannot be looked up yet, since
// its record comes later; check_references does that.
void NrbfReader::read_header() {
    if (bytes_.empty()) throw NrbfError("empty stream");
    const std::uint8_t type = u8();
    if (type != static_cast<std::uint8_t>(NrbfRecordType::SerializedStreamHeader)) {
        throw NrbfError("not an NRBF stream: first record is " + record_name(type), 0);
    }
    doc_.root_id = i32();
    (void)i32();  // header id: unused by a plain object graph
    const std::int32_t major = i32();
    const std::int32_t minor = i32();
    if (major != 1 || minor != 0) {
        throw NrbfError(
            "unsupported format version " + std::to_string(major) + "." + std::to_string(minor), 1);
    }
}

// Reads a library record after its type byte. Classes name their library by this id, and the match
// is checked at the end of the stream, so the library may come after a class that uses it.
void NrbfReader::read_library() {
    const std::size_t at = pos_;
    const std::int32_t id = i32();
    std::string name = lps();
    if (id == 0) throw NrbfError("library id 0 is not allowed", at);
    if (!doc_.libraries.emplace(id, std::move(name)).second) {
        throw NrbfError("library id " + std::to_string(id) + " defined twice", at);
    }
}

// With with_id set, the record holds just an object id and the id of an earlier class whose layout
// it shares; otherwise it carries a full layout. Either way the new object is registered with no
// values and a frame is pushed, so the caller must go back to the loop in run for the values to be
// read.
std::int32_t NrbfReader::read_class(bool with_id) {
    const std::size_t at = pos_;
    const std::int32_t id = i32();
    std::shared_ptr<const NrbfDocument::ClassLayout> layout;
    if (with_id) {
        const std::int32_t metadata_id = i32();
        // layouts_ is filled by full class records alone, so metadata_id must be the object id of
        // one already read. A forward reference is refused here, as the values that follow could
        // not be decoded without the layout.
        auto it = layouts_.find(metadata_id);
        if (it == layouts_.end()) {
            throw NrbfError(
                "ClassWithId refers to unknown class metadata " + std::to_string(metadata_id), at);
        }
        layout = it->second;
    } else {
        auto fresh = std::make_shared<NrbfDocument::ClassLayout>();
        fresh->name = lps();
        const std::int32_t count = i32();
        // Each member takes at least a name byte and a type byte.
        if (count < 0 || static_cast<std::size_t>(count) > remaining() / 2) {
            throw NrbfError("member count " + std::to_string(count) + " does not fit the stream",
                            pos_ - 4);
        }
        fresh->members.resize(static_cast<std::size_t>(count));
        // The stream stores members by column: all names, then all type bytes, then the extra
        // details of those types that have them. The three loops must stay separate and in this
        // order.
        for (auto& m : fresh->members) m.name = lps();
        for (auto& m : fresh->members) {
            const std::uint8_t bt = u8();
            // PrimitiveArray is taken as the highest valid code, so the cast below is made after
            // the range check.
            if (bt > static_cast<std::uint8_t>(NrbfBinaryType::PrimitiveArray)) {
                throw NrbfError("unknown binary type " + std::to_string(bt), pos_ - 1);
            }
            m.type = static_cast<NrbfBinaryType>(bt);
        }
        for (auto& m : fresh->members) {
            switch (m.type) {
                case NrbfBinaryType::Primitive:
                case NrbfBinaryType::PrimitiveArray: {
                    const std::uint8_t code = u8();
                    if (!nrbf_is_value_primitive(code)) {
                        throw NrbfError("member " + m.name + " has invalid primitive type " +
                                            std::to_string(code),
                                        pos_ - 1);
                    }
                    m.primitive = static_cast<NrbfPrimitive>(code);
                    break;
                }
                case NrbfBinaryType::SystemClass:
                    m.class_name = lps();
                    break;
                case NrbfBinaryType::Class:
                    m.class_name = lps();
                    m.library_id = i32();
                    break;
                // The other types carry no extra details in the stream, so no byte may be consumed
                // for them.
                default:
                    break;
            }
        }
        // The class's own library id comes after the details of all members.
        fresh->library_id = i32();
        // Stored before the object is registered. Should the id be a duplicate or 0,
        // register_object throws and the whole read ends, so the extra entry is never used.
        layouts_.emplace(id, fresh);
        layout = std::move(fresh);
    }
    NrbfDocument::ClassObject object;
    object.layout = layout;
    register_object(id, std::move(object), at);
    // The frame must point at the object inside doc_, not at the local one that was moved from.
    // The pointer is held while more objects are added, so doc_.objects has to be a container that
    // keeps its elements in place on insertion.
    auto& stored = std::get<NrbfDocument::ClassObject>(doc_.objects.at(id));
    frames_.push_back(Frame{&stored, 0});
    return id;
}

// Reads an array of fixed-size primitives and keeps the elements as undecoded bytes. Id, length
// and element type come in that order, so at + 4 in the errors is the offset of the length.
std::int32_t NrbfReader::read_array() {
    const std::size_t at = pos_;
    const std::int32_t id = i32();
    const std::int32_t length = i32();
    const std::uint8_t code = u8();
    if (!nrbf_is_value_primitive(code)) {
        throw NrbfError("array has invalid element type " + std::to_string(code), pos_ - 1);
    }
    const auto element = static_cast<NrbfPrimitive>(code);
    const std::size_t size = nrbf_primitive_size(element);
    // A size of 0 marks an element type without a fixed width here. Refusing it also protects the
    // division by size below.
    if (size == 0) {
        throw NrbfError(
            "arrays of " + std::string(nrbf_primitive_name(element)) + " are not supported",
            pos_ - 1);
    }
    if (length < 0) throw NrbfError("negative array length", at + 4);
    // Dividing instead of multiplying means the test cannot overflow. Three Int32 elements need 12
    // bytes: with 11 left, 11 / 4 is 2 and the array is refused before anything is allocated.
    if (static_cast<std::size_t>(length) > remaining() / size) {
        throw NrbfError("array length " + std::to_string(length) + " exceeds the stream", at + 4);
    }
    const std::size_t bytes = static_cast<std::size_t>(length) * size;
    NrbfDocument::ArrayObject array;
    array.element = element;
    array.length = length;
    array.raw.assign(bytes_.begin() + static_cast<std::ptrdiff_t>(pos_),
                     bytes_.begin() + static_cast<std::ptrdiff_t>(pos_ + bytes));
    pos_ += bytes;
    register_object(id, std::move(array), at);
    return id;
}

// Reads a string that has its own object id. It is stored as an object, and a member holding it
// gets a Reference to that id, so other members can refer to the same string.
std::int32_t NrbfReader::read_string_object() {
    const std::size_t at = pos_;
    const std::int32_t id = i32();
    NrbfDocument::StringObject s{lps()};
    register_object(id, std::move(s), at);
    return id;
}

// Reads the next member value of the object in frame. A primitive member has no record byte; for
// the others a record byte says what follows, and strings, arrays and nested classes are stored as
// objects with a Reference left in the member's place.
void NrbfReader::read_member_value(Frame& frame) {
    // Copy what we need first: reading a nested class pushes onto frames_, which may move
    // `frame`.
    NrbfDocument::ClassObject* object = frame.object;
    const NrbfDocument::Member& member = object->layout->members[frame.next_member];
    // Advanced before anything is read, because frame may no longer be valid once read_class has
    // pushed. On return to the outer object, run then carries on with the member after this one.
    ++frame.next_member;
    if (member.type == NrbfBinaryType::Primitive) {
        object->values.emplace_back(read_primitive(member.primitive));
        return;
    }
    for (;;) {
        const std::size_t at = pos_;
        const std::uint8_t type = u8();
        switch (static_cast<NrbfRecordType>(type)) {
            case NrbfRecordType::BinaryLibrary:
                read_library();
                // A library record may stand in front of the value it belongs to. It is no value
                // itself, so the loop goes on to the next record for the same member.
                continue;
            case NrbfRecordType::MemberReference:
                // The target may be defined later in the stream, so the id is stored unchecked and
                // check_references looks it up.
                object->values.emplace_back(NrbfDocument::Reference{i32()});
                return;
            case NrbfRecordType::ObjectNull:
                object->values.emplace_back(NrbfDocument::Null{});
                return;
            case NrbfRecordType::BinaryObjectString:
                object->values.emplace_back(NrbfDocument::Reference{read_string_object()});
                return;
            case NrbfRecordType::ArraySinglePrimitive:
                object->values.emplace_back(NrbfDocument::Reference{read_array()});
                return;
            case NrbfRecordType::ClassWithMembersAndTypes:
            case NrbfRecordType::ClassWithId: {
                // Value first: the nested object's own values follow on the next steps.
                object->values.emplace_back(NrbfDocument::Reference{0});
                const std::size_t slot = object->values.size() - 1;
                const std::int32_t id =
                    read_class(static_cast<NrbfRecordType>(type) == NrbfRecordType::ClassWithId);
                object->values[slot] = NrbfDocument::Reference{id};
                return;
            }
            default:
                throw NrbfError(
                    record_name(type) + " is not supported as the value of member " + member.name,
                    at);
        }
    }
}

// Runs once the stream is complete, when forward references can be resolved. It checks the root,
// the library of each class and of its class-typed members, and each stored Reference. Ids of 0
// fail here, because no object or library can be registered under 0.
void NrbfReader::check_references() const {
    if (doc_.find(doc_.root_id) == nullptr) {
        throw NrbfError("root object " + std::to_string(doc_.root_id) + " is never defined");
    }
    for (const auto& [id, object] : doc_.objects) {
        const auto* cls = std::get_if<NrbfDocument::ClassObject>(&object);
        if (cls == nullptr) continue;
        if (!doc_.libraries.contains(cls->layout->library_id)) {
            throw NrbfError("class " + cls->layout->name + " refers to unknown library " +
                            std::to_string(cls->layout->library_id));
        }
        for (const auto& m : cls->layout->members) {
            if (m.type == NrbfBinaryType::Class && !doc_.libraries.contains(m.library_id)) {
                throw NrbfError("member " + m.name + " refers to unknown library " +
                                std::to_string(m.library_id));
            }
        }
        for (const auto& v : cls->values) {
            const auto* ref = std::get_if<NrbfDocument::Reference>(&v);
            if (ref != nullptr && doc_.find(ref->id) == nullptr) {
                throw NrbfError("reference to undefined object " + std::to_string(ref->id));
            }
        }
    }
}

// Drives the read and returns at MessageEnd. The document is moved out, so a reader serves for one
// run.
NrbfDocument NrbfReader::run() {
    read_header();
    for (;;) {
        // While an object is unfinished, the next bytes belong to its members and must not be
        // taken for a top-level record. A MessageEnd that comes too early is therefore refused by
        // read_member_value.
        if (!frames_.empty()) {
            Frame& top = frames_.back();
            // A frame is dropped on the step after its last value, and a class without members on
            // its first step. Popping uncovers the outer object, whose remaining members come
            // next.
            if (top.next_member == top.object->layout->members.size()) {
                frames_.pop_back();
                continue;
            }
            // top must not be used after this call, as a nested class can make frames_ reallocate;
            // the next pass fetches it again.
            read_member_value(top);
            continue;
        }
        const std::size_t at = pos_;
        const std::uint8_t type = u8();
        switch (static_cast<NrbfRecordType>(type)) {
            case NrbfRecordType::BinaryLibrary:
                read_library();
                break;
            case NrbfRecordType::ClassWithMembersAndTypes:
                read_class(false);
                break;
            case NrbfRecordType::ClassWithId:
                read_class(true);
                break;
            case NrbfRecordType::ArraySinglePrimitive:
                read_array();
                break;
            case NrbfRecordType::BinaryObjectString:
                read_string_object();
                break;
            case NrbfRecordType::MessageEnd:
                // MessageEnd must be the last byte, so data appended to a stream is an error
                // rather than ignored.
                if (remaining() != 0) {
                    throw NrbfError(std::to_string(remaining()) + " stray bytes after MessageEnd",
                                    pos_);
                }
                check_references();
                return std::move(doc_);
            default:
                throw NrbfError(record_name(type) + " record is not supported", at);
        }
    }
}

}  // namespace fl
