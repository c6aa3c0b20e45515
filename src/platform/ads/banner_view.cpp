/*
 * Turns the calls of a banner's owner into changes of a shared slot, which the screen finds
 * through the core's banner list. Loading goes through the core, and the handlers set here are
 * called from its worker. Visibility is never stored; it is worked out from a snapshot of the
 * slot.
 */
#include "platform/ads/banner_view.hpp"

#include "platform/ads/ads_core.hpp"
#include "platform/ads/mobile_ads.hpp"

namespace fl {

BannerView::BannerView(MobileAds& ads, std::string unit_id, AdSize size, AdPosition position)
    : core_(ads.core()), unit_id_(std::move(unit_id)), size_(size), position_(position) {
    slot_ =
        std::make_shared<AdSlot>(AdFormat::Banner, unit_id_, AdSlot::Banner{size, position, false});
    core_->add_banner(slot_);
}

BannerView::~BannerView() {
    destroy();
}

void BannerView::on_loaded(std::function<void(const AdEvent&)> handler) {
    slot_->set_handlers([&](AdSlot::Handlers& h) { h.loaded = std::move(handler); });
}

void BannerView::on_failed_to_load(std::function<void(const AdError&)> handler) {
    slot_->set_handlers([&](AdSlot::Handlers& h) { h.failed_to_load = std::move(handler); });
}

void BannerView::on_clicked(std::function<void(const AdEvent&)> handler) {
    slot_->set_handlers([&](AdSlot::Handlers& h) { h.clicked = std::move(handler); });
}

void BannerView::load(const AdRequest&) {
    if (!slot_->destroyed()) core_->load(slot_);
}

void BannerView::show() {
    slot_->set_hidden(false);
}

void BannerView::hide() {
    slot_->set_hidden(true);
}

void BannerView::destroy() {
    if (slot_->destroyed()) return;
    // A handler may destroy its own banner. Telling the slot that this is the worker keeps it from
    // waiting for the very handler that is making the call.
    slot_->destroy(core_->worker().on_worker_thread());
}

bool BannerView::is_loaded() const {
    // One snapshot gives state and flags from the same moment; separate getters could mix two.
    auto s = slot_->snapshot();
    return !s.destroyed && s.state == AdSlot::State::Loaded;
}

bool BannerView::is_visible() const {
    auto s = slot_->snapshot();
    return !s.destroyed && s.state == AdSlot::State::Loaded && !s.hidden;
}

}  // namespace fl
