#pragma once
// A scene reference a handler needs but the scene did not wire, or an index its list does
// not hold. Handlers end at the point of use; the catching handler logs which one.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/game_object.hpp"
#include "engine/log.hpp"

namespace fl {

class MissingReference : public std::runtime_error {
  public:
    explicit MissingReference(const std::string& what) : std::runtime_error(what) {}
};

template <class T>
T& need(T* p, const char* field) {
    if (p == nullptr) throw MissingReference(std::string(field) + " is not wired");
    return *p;
}

template <class T>
T& need(const std::vector<T*>& list, long long index, const char* field) {
    if (index < 0 || static_cast<unsigned long long>(index) >= list.size())
        throw MissingReference(std::string(field) + "[" + std::to_string(index) +
                               "] is out of range");
    return need(list[static_cast<std::size_t>(index)], field);
}

template <class T>
T& need(const std::vector<std::shared_ptr<T>>& list, long long index, const char* field) {
    if (index < 0 || static_cast<unsigned long long>(index) >= list.size())
        throw MissingReference(std::string(field) + "[" + std::to_string(index) +
                               "] is out of range");
    return need(list[static_cast<std::size_t>(index)].get(), field);
}

inline void show(GameObject* o, const char* field) {
    need(o, field).set_active(true);
}
inline void hide(GameObject* o, const char* field) {
    need(o, field).set_active(false);
}

// Runs a handler body; a reference it lacks ends it there, logged as the engine would log
// an uncaught error, and the game goes on.
template <class F>
void run_handler(Log& log, const char* owner, const char* name, F&& body) {
    try {
        body();
    } catch (const std::exception& e) {
        log.error(std::string(owner) + "." + name + ": " + e.what());
    }
}

}  // namespace fl
