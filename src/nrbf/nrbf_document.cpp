/*
 * Gives typed access to a decoded object graph: arrays come out as vectors and objects are found
 * by id. Asking for the wrong type throws, while find() answers an unknown id with null, which
 * root_class() turns into an error.
 */
#include "nrbf/nrbf_document.hpp"

#include <cstring>

#include "nrbf/nrbf_error.hpp"

namespace fl {

std::vector<std::int32_t> NrbfDocument::ArrayObject::int32s() const {
    if (element != NrbfPrimitive::Int32) {
        throw NrbfError("array holds " + std::string(nrbf_primitive_name(element)) +
                        " elements, expected Int32");
    }
    std::vector<std::int32_t> out(static_cast<std::size_t>(length));
    // Copies length * 4 bytes, so `raw` must hold that many: 3 elements need 12. An empty vector's
    // data() may be null, which memcpy must not be given.
    if (!out.empty()) std::memcpy(out.data(), raw.data(), out.size() * sizeof(std::int32_t));
    return out;
}

std::vector<bool> NrbfDocument::ArrayObject::booleans() const {
    if (element != NrbfPrimitive::Boolean) {
        throw NrbfError("array holds " + std::string(nrbf_primitive_name(element)) +
                        " elements, expected Boolean");
    }
    std::vector<bool> out(raw.size());
    // One byte per element, and any non-zero byte counts as true.
    for (std::size_t k = 0; k < raw.size(); ++k) out[k] = raw[k] != 0;
    return out;
}

const NrbfDocument::Object* NrbfDocument::find(std::int32_t id) const {
    auto it = objects.find(id);
    // The pointer leads into the map and lasts until that entry is erased.
    return it == objects.end() ? nullptr : &it->second;
}

const NrbfDocument::ClassObject& NrbfDocument::root_class() const {
    const Object* root = find(root_id);
    if (root == nullptr) throw NrbfError("root object " + std::to_string(root_id) + " missing");
    const auto* cls = std::get_if<ClassObject>(root);
    if (cls == nullptr) throw NrbfError("root object is not a class instance");
    return *cls;
}

}  // namespace fl
