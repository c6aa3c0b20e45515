/*
 * Works out whether the player must be asked for consent, from the configured region, the debug
 * settings and the stored signals. update() waits on the worker, then applies the result on the
 * main thread, where reset() and record_answer() also touch the store. The status, form and region
 * fields are set together by apply(), and a recorded answer relies on the region found there.
 */
#include "platform/ads/consent_information.hpp"

#include <algorithm>

#include "engine/log.hpp"
#include "engine/preference_store.hpp"
#include "platform/ads/ads_core.hpp"

namespace fl {

ConsentInformation::ConsentInformation(std::shared_ptr<AdsCore> core, Post post,
                                       PreferenceStore& prefs, Log& log,
                                       std::string device_hashed_id)
    : core_(std::move(core)),
      post_(std::move(post)),
      prefs_(prefs),
      log_(log),
      device_id_(std::move(device_hashed_id)) {}

void ConsentInformation::update(const ConsentRequestParameters& parameters, Done done) {
    auto core = core_;
    double due = core->worker().now() + core->settings().latency_min;
    core->worker().at(due, [this, core, parameters, done] {
        if (!core->reachable()) {
            post_([done] {
                if (done)
                    done(AdError(AdErrorCode::NetworkError,
                                 "Network error: consent information cannot be updated offline"));
            });
            return;
        }
        // The store is read and written on the main thread only.
        post_([this, parameters, done] {
            apply(parameters);
            if (done) done(std::nullopt);
        });
    });
}

void ConsentInformation::apply(const ConsentRequestParameters& p) {
    bool eea = core_->settings().geography == ConsentGeography::Eea;
    const auto& debug = p.debug_settings;
    if (debug.geography != DebugGeography::Disabled) {
        const auto& ids = debug.test_device_hashed_ids;
        if (std::find(ids.begin(), ids.end(), device_id_) != ids.end()) {
            // For a listed test device the debug value replaces the configured region in both
            // directions: any value but Eea turns an Eea setting off.
            eea = debug.geography == DebugGeography::Eea;
        } else {
            log_.info(
                "Consent debug geography applies to test devices only; this device's id "
                "is " +
                device_id_);
        }
    }
    gdpr_applies_ = eea;
    updated_ = true;
    if (p.tag_for_under_age_of_consent) {
        // Under the age of consent nobody is asked: ads stay non-personalised.
        form_available_ = false;
        status_ = ConsentStatus::NotRequired;
        return;
    }
    form_available_ = true;
    std::string why;
    // A usable stored answer wins over the region, so the status is Obtained outside the EEA as
    // well. The form stays available, which lets a player change the answer later.
    if (TcfSignals::stored(prefs_, &why)) {
        status_ = ConsentStatus::Obtained;
        return;
    }
    if (!why.empty()) log_.warning("stored consent is not usable (" + why + "); asking again");
    status_ = eea ? ConsentStatus::Required : ConsentStatus::NotRequired;
}

void ConsentInformation::reset() {
    TcfSignals::forget(prefs_);
    status_ = ConsentStatus::Unknown;
    form_available_ = false;
    // Forces a new update() before a form can be loaded. gdpr_applies_ keeps its last value until
    // then.
    updated_ = false;
}

void ConsentInformation::record_answer(const TcfSignals::Purposes& purposes, int consent_screen) {
    TcfSignals::store(prefs_, purposes, gdpr_applies_, consent_screen, TcfSignals::today());
    status_ = ConsentStatus::Obtained;
}

}  // namespace fl
