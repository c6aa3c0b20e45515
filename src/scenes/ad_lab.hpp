#pragma once
// The developer scene's controller: buttons load and show each ad format and run the consent
// form, and a panel lists what the SDK reported. It uses the SDK as the game's own ads code
// does: handlers on the worker thread post to the main thread, through a scope that dies with
// this object.
#include <deque>
#include <memory>
#include <string>

#include "engine/behaviour.hpp"
#include "platform/ads/callback_scope.hpp"

namespace fl {

class AppOpenAd;
class BannerView;
class ConsentForm;
class InterstitialAd;
class MobileAds;
class RewardedAd;
class Text;
struct AdEvent;

class AdLab : public Behaviour {
  public:
    AdLab();
    ~AdLab() override;

    Text* log_text = nullptr;
    Text* consent_text = nullptr;

    void ShowBanner();
    void ShowSmartBanner();
    void ShowAdaptiveBanner();
    void ShowMediumRectangle();
    void HideBanners();
    void ShowInterstitial();
    void ShowRewarded();
    void ShowAppOpen();
    void RunConsentForm();
    void ResetConsent();

    void start() override;
    void on_destroy() override;

  private:
    MobileAds* ads() const;
    // Main thread.
    void note(const std::string& line);
    // Any thread: the line reaches the panel on the main thread.
    void post_note(const std::string& line);
    void show_consent();
    void refresh_consent();
    void banner(std::unique_ptr<BannerView>& slot, const char* what, int size, int position);

    CallbackScope scope_;
    std::unique_ptr<BannerView> banner_;
    std::unique_ptr<BannerView> medium_;
    std::unique_ptr<InterstitialAd> interstitial_;
    std::unique_ptr<RewardedAd> rewarded_;
    std::shared_ptr<AppOpenAd> app_open_;
    std::shared_ptr<ConsentForm> form_;
    std::deque<std::string> lines_;
};

}  // namespace fl
