#pragma once
// A rewarded offer: its button asks the ads manager for a rewarded video, and the reward
// it names is paid to the scene's controller when the video has played.
#include <string>
#include <string_view>
#include <vector>

#include "engine/behaviour.hpp"

namespace fl {

class ShowRewardedAd : public Behaviour {
  public:
    static constexpr std::string_view kRwrd1000 = "Rwrd1000";
    static constexpr std::string_view kRwrd500 = "Rwrd500";
    static constexpr std::string_view kSkipLVL = "SkipLVL";

    std::string RewardType;

    // The offer enabled most recently of those still enabled.
    static ShowRewardedAd* instance;

    void on_enable() override;
    void on_disable() override;

    void ShowAd(const std::string& Type);
    void GiveUserReWard();

    // Pays a reward by its type to the controller it belongs to; other types, or a
    // controller that is not loaded, pay nothing.
    static void pay(std::string_view type);

  private:
    static std::vector<ShowRewardedAd*>& enabled();
};

}  // namespace fl
