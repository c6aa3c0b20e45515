#pragma once
// The consent form: loaded through the network after the consent information was updated,
// shown once as a full-screen panel ("Consent", "Do not consent", "Manage options" with a
// switch per purpose). Any completed answer stores the signals and makes the status
// "obtained". Callbacks come on the main thread.
#include <functional>
#include <memory>
#include <optional>

#include "platform/ads/ad_error.hpp"

namespace fl {

class MobileAds;

class ConsentForm : public std::enable_shared_from_this<ConsentForm> {
  public:
    using Loaded = std::function<void(std::shared_ptr<ConsentForm>, std::optional<AdError>)>;
    using Dismissed = std::function<void(std::optional<AdError>)>;

    static void load(MobileAds& ads, Loaded done);
    void show(Dismissed dismissed);

  private:
    explicit ConsentForm(MobileAds& ads) : ads_(ads) {}
    MobileAds& ads_;
    bool used_ = false;
};

}  // namespace fl
