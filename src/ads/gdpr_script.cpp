/*
 * Runs the consent flow as a chain of callbacks: awake() requests an update, a successful update
 * loads a form if one is available, and a loaded form is shown while the status is Required.
 * Dismissing it without an error loads another form, and the loop ends once the status is no
 * longer Required. An error at any step is logged and ends the chain.
 */
#include "ads/gdpr_script.hpp"

#include "engine/log.hpp"
#include "engine/runtime.hpp"
#include "platform/ads/ad_error.hpp"
#include "platform/ads/consent_form.hpp"
#include "platform/ads/consent_information.hpp"
#include "platform/ads/consent_status.hpp"
#include "platform/ads/mobile_ads.hpp"

namespace fl {

GDPRScript::~GDPRScript() {
    scope_.cancel();
}

MobileAds* GDPRScript::sdk() const {
    // Without a game object the answer is null and runtime() is not called, so callers must test
    // the result.
    return game_object() ? MobileAds::of(runtime()) : nullptr;
}

void GDPRScript::awake() {
    MobileAds* s = sdk();
    if (!s) return;
    ConsentRequestParameters request;
    request.tag_for_under_age_of_consent = false;
    request.debug_settings.geography = DebugGeography::Eea;
    request.debug_settings.test_device_hashed_ids = {kTestDeviceHashedId};
    s->consent().update(request, scope_.wrap([this](std::optional<AdError> error) {
        OnConsentInfoUpdated(std::move(error));
    }));
}

void GDPRScript::on_destroy() {
    scope_.cancel();
    _consentForm.reset();
}

void GDPRScript::OnConsentInfoUpdated(std::optional<AdError> error) {
    if (error) {
        runtime().log().error(error->to_string());
        return;
    }
    MobileAds* s = sdk();
    if (s && s->consent().is_consent_form_available()) LoadConsentForm();
}

void GDPRScript::LoadConsentForm() {
    MobileAds* s = sdk();
    if (!s) return;
    ConsentForm::load(
        *s, scope_.wrap([this](std::shared_ptr<ConsentForm> form, std::optional<AdError> error) {
            OnLoadConsentForm(std::move(form), std::move(error));
        }));
}

void GDPRScript::OnLoadConsentForm(std::shared_ptr<ConsentForm> consentForm,
                                   std::optional<AdError> error) {
    if (error) {
        runtime().log().error(error->to_string());
        return;
    }
    // The member keeps the form alive after this callback returns, while the player is still
    // looking at it. It is stored even when the status does not call for showing it.
    _consentForm = std::move(consentForm);
    MobileAds* s = sdk();
    if (!s || !_consentForm) return;
    if (s->consent().consent_status() == ConsentStatus::Required)
        _consentForm->show(
            scope_.wrap([this](std::optional<AdError> e) { OnShowForm(std::move(e)); }));
}

void GDPRScript::OnShowForm(std::optional<AdError> error) {
    if (error) {
        runtime().log().error(error->to_string());
        return;
    }
    // A fresh form, shown again only while the answer is still missing.
    LoadConsentForm();
}

}  // namespace fl
