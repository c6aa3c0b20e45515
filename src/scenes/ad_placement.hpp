#pragma once
// The ads manager's object: every scene a run can start in holds one; the first lives for
// the run.
#include "ads/ad_positions.hpp"

namespace fl {

class GameObject;
class Runtime;

GameObject* make_ads_manager(Runtime& rt);

// Where the game's panels put the banner: top centre sits clear of the driving controls
// (wheel and pedals below, pause button top right) and of every panel's buttons.
inline constexpr BannerPosition kPanelBanner = BannerPosition::TopCenter;

}  // namespace fl
