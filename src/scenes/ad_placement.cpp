#include "scenes/ad_placement.hpp"

#include "ads/ads_manager.hpp"
#include "engine/canvas.hpp"
#include "engine/component_registry.hpp"
#include "engine/game_object.hpp"
#include "engine/image.hpp"
#include "engine/runtime.hpp"
#include "frontend/links.hpp"
#include "platform/ads/ad_units.hpp"
#include "scenes/ui_builder.hpp"

namespace fl {

GameObject* make_ads_manager(Runtime& rt) {
    GameObject* o = rt.create("AdsManager");
    auto* m = o->add<AdsManager>();
    m->isTestAds = false;
    AdUnitSettings& u = m->adUnitSettings;
    u.AdBannerIds.IsShowBanner = true;
    u.AdBannerIds.BannerAdsPosition = kPanelBanner;
    u.AdBannerIds.AdBannerID = std::string(AdUnits::kLiveBanner);
    u.AdMediumRectangleIds.IsShowMediumRectangleAds = true;
    // Bottom left, below the top banner and the corner badges: the pause panel that shows
    // it keeps its buttons to the right, and the driving controls give way to the panel.
    u.AdMediumRectangleIds.MediumRectanglePosition = MediumAdsPosition::BottomLeft;
    u.AdMediumRectangleIds.AdMediumRectangleID = std::string(AdUnits::kLiveMediumRectangle);
    u.AdAppOpenIds.IsShowAppOpenAds = true;
    u.AdAppOpenIds.AdAppOpenID = std::string(AdUnits::kLiveAppOpen);
    u.AdinterstitalIds.AdInterstitalID = std::string(AdUnits::kLiveInterstitial);
    u.AdRewardedIds.AdRewardedID = std::string(AdUnits::kLiveRewarded);
    m->OpenAdUnitID = std::string(AdUnits::kLiveAppOpen);
    const Links& links = Links::build(rt.log());
    m->Links.RateUsLink = links.rate_page();
    m->Links.MoreGamesLink = links.developer_page;
    m->Links.PrivacyLink = links.privacy_policy;
    // The fade panel goes with the manager, above the game's canvases.
    GameObject* fade = ui::canvas(rt, "FadeINOUT", 20);
    fade->set_parent(o);
    ui::image(rt, fade, "Fade", Place::fill(), Color::rgb(0, 0, 0, 200));
    fade->set_active(false);
    m->FadeINOUT = fade;
    ComponentRegistry::mark_built_by(o, "ads_manager");
    return o;
}

}  // namespace fl
