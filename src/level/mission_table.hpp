#pragma once
// The ten fares: mission text, what is set up as the level starts, and the drop-off tableau.
#include <optional>
#include <string_view>

#include "level/scene_action.hpp"

namespace fl {

struct DropOffRow {
    ActionList switches;    // before the taxi is stopped
    ActionList after_stop;  // after it is made kinematic, before the wait
    double tableau = 0;     // seconds before the victory panel
};

namespace missions {

inline constexpr int kLevels = 10;
inline constexpr double kVictorySeconds = 3.0;

// Null for a level the game does not have.
std::optional<std::string_view> text(int level);
const ActionList* start_actions(int level);
const DropOffRow* drop_off(int level);

}  // namespace missions
}  // namespace fl
