#pragma once
// The game's advertising SDK: initialisation, the house network behind every ad object,
// posting to the main thread, the consent module, and the screen the ads are drawn on.
// One per runtime; the game reaches it with MobileAds::of(runtime). Ad events come on the
// SDK's worker thread, never on the main thread: handlers that touch the game post first.
//
//     auto ads = MobileAds::install(runtime);            // knobs from the data folder
//     ads->initialize([&](const InitializationStatus& s) { ... });     // worker thread
//     BannerView banner(*ads, std::string(AdUnits::test_unit(AdFormat::Banner)),
//                       AdSize::banner(), AdPosition::Bottom);
//     banner.on_loaded([&](const AdEvent&) { ads->post_to_main([&] { ... }); });
//     banner.load(AdRequest::Builder().build());
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "engine/screen_overlay.hpp"
#include "platform/ads/ad_network_settings.hpp"
#include "platform/ads/adapter_status.hpp"
#include "platform/ads/callback_scope.hpp"
#include "platform/ads/creative_library.hpp"

namespace fl {

class AdsCore;
class AdScreen;
class ConsentInformation;
class Runtime;

class MobileAds : public ScreenOverlay {
  public:
    // The adapter the house network answers through.
    static constexpr const char* kAdapterName = "FarelineHouseNetwork";

    MobileAds(Runtime& runtime, AdNetworkSettings settings, CreativeLibrary creatives);
    ~MobileAds() override;
    MobileAds(const MobileAds&) = delete;
    MobileAds& operator=(const MobileAds&) = delete;

    // The SDK of a runtime, or none.
    static MobileAds* of(const Runtime& runtime);
    // Reads the knobs (`settings_file`, else "ad-network.json" in the data folder) and the
    // creatives of assets/ads, and makes the runtime's SDK.
    static std::unique_ptr<MobileAds> install(Runtime& runtime,
                                              const std::string& settings_file = "");

    // The callback gets the adapters' states once per call, on the worker thread. Loads
    // made before it has come are served all the same.
    void initialize(std::function<void(const InitializationStatus&)> done);
    bool initialized() const;
    // Runs `fn` on the main thread during the next frame (dropped once the SDK is gone).
    void post_to_main(std::function<void()> fn);

    ConsentInformation& consent() { return *consent_; }
    AdScreen& screen() { return *screen_; }
    const AdScreen& screen() const { return *screen_; }
    const AdNetworkSettings& settings() const;
    std::shared_ptr<AdsCore> core() const { return core_; }
    Runtime& runtime() { return runtime_; }

    bool before_frame(Input& input, const GameTime& time) override;

  private:
    Runtime& runtime_;
    std::shared_ptr<AdsCore> core_;
    std::unique_ptr<AdScreen> screen_;
    std::unique_ptr<ConsentInformation> consent_;
    CallbackScope scope_;
    std::atomic<bool> initialized_{false};
};

}  // namespace fl
