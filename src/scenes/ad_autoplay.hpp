#pragma once
// The bots' hand on the ads: it answers the consent form with "Consent", closes a full-screen
// ad once its close button is up (a rewarded one once it has paid), and follows a rewarded
// offer a bot took until it has paid or come to nothing. While it is busy the bots press
// nothing, as a player cannot reach the game under an ad.
#include <memory>

namespace fl {

class Runtime;

class AdAutoplay {
  public:
    // Real seconds an offer may take before the bot gives up on it.
    static constexpr double kOfferTimeout = 60;

    AdAutoplay(Runtime& rt, bool watch_ads) : rt_(rt), watch_ads_(watch_ads) {}

    // Whether the bots take the rewarded offers.
    bool watch_ads() const { return watch_ads_; }

    // Once per frame, before the bots.
    void tick();
    bool busy() const { return busy_; }
    // A bot has just pressed a rewarded offer.
    void offer_taken();

  private:
    bool reward_paid_on_screen() const;

    Runtime& rt_;
    bool watch_ads_;
    bool busy_ = false;
    bool offer_ = false;
    double offer_started_ = 0;
    int quiet_ticks_ = 0;
    double rewarded_seen_at_ = -1;
};

}  // namespace fl
