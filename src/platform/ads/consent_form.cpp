/*
 * Loads a consent form with a simulated network delay and shows it, with the outcomes reported
 * through the main thread's queue. Loading needs updated consent information that offers a form;
 * showing passes the form to the screen, and the answer goes back to the consent information.
 */
#include "platform/ads/consent_form.hpp"

#include "platform/ads/ad_screen.hpp"
#include "platform/ads/ads_core.hpp"
#include "platform/ads/consent_information.hpp"
#include "platform/ads/mobile_ads.hpp"

namespace fl {

void ConsentForm::load(MobileAds& ads, Loaded done) {
    auto core = ads.core();
    if (!ads.consent().updated()) {
        ads.post_to_main([done] {
            if (done)
                done(nullptr, AdError(AdErrorCode::NotReady,
                                      "Consent information has not been updated yet"));
        });
        return;
    }
    if (!ads.consent().is_consent_form_available()) {
        ads.post_to_main([done] {
            if (done) done(nullptr, AdError(AdErrorCode::NoFill, "No consent form is available"));
        });
        return;
    }
    MobileAds* sdk = &ads;
    double due = core->worker().now() + core->settings().latency_min;
    core->worker().at(due, [core, sdk, done] {
        // Read when the delay is over, so losing the connection while the form loads still fails
        // it.
        bool online = core->reachable();
        sdk->post_to_main([sdk, done, online] {
            if (!done) return;
            if (!online) {
                done(nullptr,
                     AdError(AdErrorCode::NetworkError, "Network error: cannot load the form"));
                return;
            }
            done(std::shared_ptr<ConsentForm>(new ConsentForm(*sdk)), std::nullopt);
        });
    });
}

void ConsentForm::show(Dismissed dismissed) {
    // The posted closure owns the form, so the caller may let go of it right after show().
    auto self = shared_from_this();
    ads_.post_to_main([self, dismissed] {
        auto fail = [&](const char* text) {
            if (dismissed) dismissed(AdError(AdErrorCode::AlreadyUsed, text));
        };
        if (self->used_) return fail("This consent form has already been shown; load a new one");
        AdScreen::Form form;
        MobileAds* sdk = &self->ads_;
        form.answered = [sdk, dismissed](const TcfSignals::Purposes& purposes, int screen) {
            // Recorded before the dismissal is posted, so the callback already sees the new
            // consent status.
            sdk->consent().record_answer(purposes, screen);
            sdk->post_to_main([dismissed] {
                if (dismissed) dismissed(std::nullopt);
            });
        };
        if (!self->ads_.screen().present_form(std::move(form)))
            return fail("Another form or full-screen ad is on screen");
        // Set only once the screen has accepted the form: one refused because something else is
        // showing can be tried again.
        self->used_ = true;
    });
}

}  // namespace fl
