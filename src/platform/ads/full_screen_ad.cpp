/*
 * Passes the calls of a full-screen ad on to a shared slot, which holds the state and handlers,
 * and to the ads core, which does the loading and presenting. Destroying the slot ends it for
 * good: later loads and shows do nothing.
 */
#include "platform/ads/full_screen_ad.hpp"

#include "platform/ads/ads_core.hpp"
#include "platform/ads/mobile_ads.hpp"

namespace fl {

// The slot copies the unit id before it is moved into the member; this holds because slot_ is
// declared before unit_id_.
FullScreenAd::FullScreenAd(MobileAds& ads, AdFormat format, std::string unit_id,
                           ScreenOrientation orientation)
    : core_(ads.core()),
      slot_(std::make_shared<AdSlot>(format, unit_id)),
      format_(format),
      unit_id_(std::move(unit_id)),
      orientation_(orientation) {}

FullScreenAd::~FullScreenAd() {
    destroy();
}

// Each setter swaps one handler through the slot and replaces the former one.
void FullScreenAd::on_loaded(std::function<void(const AdEvent&)> handler) {
    slot_->set_handlers([&](AdSlot::Handlers& h) { h.loaded = std::move(handler); });
}
void FullScreenAd::on_failed_to_load(std::function<void(const AdError&)> handler) {
    slot_->set_handlers([&](AdSlot::Handlers& h) { h.failed_to_load = std::move(handler); });
}
void FullScreenAd::on_opened(std::function<void(const AdEvent&)> handler) {
    slot_->set_handlers([&](AdSlot::Handlers& h) { h.opened = std::move(handler); });
}
void FullScreenAd::on_closed(std::function<void(const AdEvent&)> handler) {
    slot_->set_handlers([&](AdSlot::Handlers& h) { h.closed = std::move(handler); });
}
void FullScreenAd::on_failed_to_show(std::function<void(const AdError&)> handler) {
    slot_->set_handlers([&](AdSlot::Handlers& h) { h.failed_to_show = std::move(handler); });
}
void FullScreenAd::on_clicked(std::function<void(const AdEvent&)> handler) {
    slot_->set_handlers([&](AdSlot::Handlers& h) { h.clicked = std::move(handler); });
}

void FullScreenAd::load(const AdRequest&) {
    if (!slot_->destroyed()) core_->load(slot_);
}

// Both conditions are read from one snapshot, so they belong to the same moment.
bool FullScreenAd::is_loaded() const {
    auto s = slot_->snapshot();
    return !s.destroyed && s.state == AdSlot::State::Loaded;
}

void FullScreenAd::show() {
    if (slot_->destroyed()) return;
    if (auto error = slot_->begin_show()) {
        AdError e = *error;
        // The error is captured by value, since this call returns before the handler runs.
        core_->deliver_soon(slot_, [e](const AdSlot::Handlers& h) {
            if (h.failed_to_show) h.failed_to_show(e);
        });
        return;
    }
    core_->request_present(slot_);
}

void FullScreenAd::destroy() {
    if (slot_->destroyed()) return;
    // Tells the slot whether the caller is itself on the worker thread, as when a handler destroys
    // its own ad.
    slot_->destroy(core_->worker().on_worker_thread());
}

}  // namespace fl
