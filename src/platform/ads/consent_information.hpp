#pragma once
// The consent module's state: whether this player must be asked, and whether a form is
// there to ask with. An update asks the network (it takes time and fails offline); its
// callback comes on the main thread. The answer lives in the preference store's IABTCF_
// keys: a stored consent string that decodes means "obtained", across restarts.
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ads/ad_error.hpp"
#include "platform/ads/consent_status.hpp"
#include "platform/ads/tcf_signals.hpp"

namespace fl {

class AdsCore;
class Log;
class PreferenceStore;

class ConsentInformation {
  public:
    using Done = std::function<void(std::optional<AdError>)>;

    // `post` hands a closure to the main thread.
    using Post = std::function<void(std::function<void()>)>;
    ConsentInformation(std::shared_ptr<AdsCore> core, Post post, PreferenceStore& prefs, Log& log,
                       std::string device_hashed_id);

    void update(const ConsentRequestParameters& parameters, Done done);
    bool is_consent_form_available() const { return form_available_; }
    ConsentStatus consent_status() const { return status_; }
    // Main thread: forgets the stored answer; the next update asks again.
    void reset();

    // This device's id for the debug settings' test-device list.
    const std::string& device_hashed_id() const { return device_id_; }
    bool updated() const { return updated_; }
    bool gdpr_applies() const { return gdpr_applies_; }
    // Main thread: the form's answer.
    void record_answer(const TcfSignals::Purposes& purposes, int consent_screen);

  private:
    void apply(const ConsentRequestParameters& parameters);

    std::shared_ptr<AdsCore> core_;
    Post post_;
    PreferenceStore& prefs_;
    Log& log_;
    std::string device_id_;
    std::atomic<ConsentStatus> status_{ConsentStatus::Unknown};
    std::atomic<bool> form_available_{false};
    std::atomic<bool> updated_{false};
    std::atomic<bool> gdpr_applies_{false};
};

}  // namespace fl
