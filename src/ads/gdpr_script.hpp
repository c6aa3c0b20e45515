#pragma once
// Asks the consent module whether this player must be asked, and shows its form until the
// answer is in. Its callbacks are cancelled when it goes, so a scene load in between is safe.
#include <memory>
#include <optional>

#include "engine/behaviour.hpp"
#include "platform/ads/callback_scope.hpp"

namespace fl {

class AdError;
class ConsentForm;
class MobileAds;

class GDPRScript : public Behaviour {
  public:
    // Listed as the debug settings' test device; a device that is not this one keeps the
    // geography the network reports.
    static constexpr const char* kTestDeviceHashedId = "6A1F3C9E82D04B7F95E2C1A8D3B6F047";

    std::shared_ptr<ConsentForm> _consentForm;

    ~GDPRScript() override;

    void awake() override;
    void on_destroy() override;

    void OnConsentInfoUpdated(std::optional<AdError> error);
    void LoadConsentForm();
    void OnLoadConsentForm(std::shared_ptr<ConsentForm> consentForm, std::optional<AdError> error);
    void OnShowForm(std::optional<AdError> error);

  private:
    MobileAds* sdk() const;

    CallbackScope scope_;
};

}  // namespace fl
