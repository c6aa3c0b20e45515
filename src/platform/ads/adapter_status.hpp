#pragma once
// What initialisation reports: each adapter of the SDK and whether it is ready.
#include <map>
#include <string>

namespace fl {

enum class AdapterState { NotReady, Ready };

struct AdapterStatus {
    AdapterState state = AdapterState::NotReady;
    std::string description;
};

using InitializationStatus = std::map<std::string, AdapterStatus>;

}  // namespace fl
