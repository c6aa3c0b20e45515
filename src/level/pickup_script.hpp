#pragma once
// The ten scripted pick-up scenes: rows of switches, each followed by a game-time wait.
#include <vector>

#include "level/scene_action.hpp"

namespace fl {

struct ScriptRow {
    static constexpr double kEnd = -1;  // the script ends after this row's actions
    ActionList actions;
    double wait = kEnd;
};

using PickupScript = std::vector<ScriptRow>;

namespace pickups {
// Null for a level the game does not have.
const PickupScript* script(int level);
// Game seconds from the level start until the mission panel shows (sum of the waits before
// the row that activates it); negative for a level without a script.
double panel_time(int level);
}  // namespace pickups

}  // namespace fl
