#include "scenes/control_marker.hpp"

#include <string>

#include "engine/game_object.hpp"
#include "engine/rect_transform.hpp"
#include "engine/runtime.hpp"
#include "state/pref_keys.hpp"

namespace fl {

void ControlMarker::awake() {
    // A stored number no scheme has leaves the ring where the scene put it.
    move(runtime().prefs().get_int(std::string(keys::kMyControl)));
}

void ControlMarker::move(int scheme) {
    auto* rect = object().get<RectTransform>();
    if (rect == nullptr || scheme < 0 || static_cast<std::size_t>(scheme) >= x_by_scheme.size())
        return;
    rect->anchored_position.x = x_by_scheme[static_cast<std::size_t>(scheme)];
}

}  // namespace fl
