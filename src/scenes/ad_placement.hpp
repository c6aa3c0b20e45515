#pragma once
// Where the ads meet the scenes: the ads manager's object (every scene a run can start in
// holds one; the first lives for the run) and the trigger components the panels carry.
#include <string>

#include "ads/ad_positions.hpp"

namespace fl {

class GameObject;
class Runtime;

GameObject* make_ads_manager(Runtime& rt);
// A banner at `position` while `panel` shows.
void place_banner(GameObject* panel, BannerPosition position);
// A rewarded offer paying `reward_type` while `panel` shows.
void place_reward_offer(GameObject* panel, const std::string& reward_type);
// The canvas follows the screen's shape.
void fit_canvas(GameObject* canvas);

// Where the game's panels put the banner: top centre sits clear of the driving controls
// (wheel and pedals below, pause button top right) and of every panel's buttons.
inline constexpr BannerPosition kPanelBanner = BannerPosition::TopCenter;

}  // namespace fl
