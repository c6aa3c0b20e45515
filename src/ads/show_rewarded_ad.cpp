/*
 * Keeps the enabled offers in one shared list, most recent last, with instance pointing at its
 * tail. ShowAd stores the reward name before requesting the video, so that a later GiveUserReWard
 * finds it and hands it to pay.
 */
#include "ads/show_rewarded_ad.hpp"

#include <algorithm>

#include "ads/ads_manager.hpp"
#include "frontend/mainmenu.hpp"
#include "level/game_manager.hpp"

namespace fl {

ShowRewardedAd* ShowRewardedAd::instance = nullptr;

std::vector<ShowRewardedAd*>& ShowRewardedAd::enabled() {
    static std::vector<ShowRewardedAd*> list;
    return list;
}

void ShowRewardedAd::on_enable() {
    auto& list = enabled();
    // Erasing first keeps an offer in the list once and moves a re-enabled one to the end.
    std::erase(list, this);
    list.push_back(this);
    instance = this;
}

void ShowRewardedAd::on_disable() {
    // Closing one panel leaves an offer still on screen registered.
    auto& list = enabled();
    std::erase(list, this);
    // With A then B enabled, disabling B makes A the instance again; disabling A leaves B.
    instance = list.empty() ? nullptr : list.back();
}

void ShowRewardedAd::ShowAd(const std::string& Type) {
    RewardType = Type;
    // The button pressed is the offer, even when another was enabled after it.
    if (instance != this) {
        auto& list = enabled();
        // A disabled offer is not registered, yet its video is still requested.
        if (std::find(list.begin(), list.end(), this) != list.end()) {
            std::erase(list, this);
            list.push_back(this);
            instance = this;
        }
    }
    if (AdsManager::Instance) AdsManager::Instance->ShowRewardedVideoAd();
}

void ShowRewardedAd::GiveUserReWard() {
    pay(RewardType);
}

void ShowRewardedAd::pay(std::string_view type) {
    if (type == kRwrd1000) {
        if (mainmenu::Instance) mainmenu::Instance->watchvidoadd();
    } else if (type == kRwrd500) {
        if (GameManager::instance) GameManager::instance->watchvidoadd();
    } else if (type == kSkipLVL) {
        if (GameManager::instance) GameManager::instance->Levelskiped();
    }
}

}  // namespace fl
