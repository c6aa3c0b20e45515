/*
 * Settles the outcome of an ad request when it is made and leaves the worker to report it later.
 * load() opens a new generation on the slot, draws an answer and queues a task for the end of its
 * delay; that task passes the result to the slot and then calls the matching handler. The lists
 * the screen reads share one mutex, and the random generator has its own.
 */
#include "platform/ads/ads_core.hpp"

#include <cmath>
#include <sstream>
#include <utility>

#include "engine/application.hpp"
#include "engine/log.hpp"
#include "platform/ads/ad_units.hpp"

namespace fl {

AdsCore::AdsCore(Application& app, Log& log, AdNetworkSettings settings, CreativeLibrary creatives,
                 bool deterministic)
    : app_(app),
      log_(log),
      settings_(std::move(settings)),
      creatives_(std::move(creatives)),
      random_(settings_.seed),
      worker_(deterministic) {}

AdsCore::~AdsCore() {
    worker_.stop();
}

void AdsCore::shutdown() {
    worker_.stop();
}

void AdsCore::post_to_main(std::function<void()> fn) {
    app_.post(std::move(fn));
}

std::uint64_t AdsCore::next_random() {
    std::lock_guard lock(random_mutex_);
    return random_();
}

double AdsCore::next_unit() {
    // The shift leaves 53 bits, as many as a double holds exactly, and the factor scales them to 0
    // up to but not including 1. A fill rate of 1 therefore never ends in "No fill", and a rate of
    // 0 always does.
    return static_cast<double>(next_random() >> 11) * 0x1.0p-53;
}

AdsCore::Answer AdsCore::answer(const AdSlot& slot) {
    const AdNetworkSettings& s = settings_;
    // Every load draws the same numbers, so a knob changes its own outcome and no other.
    double latency = s.latency_min + (s.latency_max - s.latency_min) * next_unit();
    double fill = next_unit();
    std::uint64_t pick = next_random();

    Answer a;
    a.delay = latency;
    auto fail = [&](AdErrorCode code, std::string text) {
        a.error = AdError(code, std::move(text));
        return a;
    };
    auto timed_out = [&] {
        // The failure arrives when the wait would have run out, not after the drawn latency. The
        // text rounds up: with a timeout of 2.5 the delay is 2.5 but the message says 3 s.
        a.delay = s.timeout;
        return fail(AdErrorCode::TimedOut,
                    "Request timed out: no answer from the ad server within " +
                        std::to_string(static_cast<int>(std::ceil(s.timeout))) + " s");
    };
    // The first check that fails decides the error: connection, unit id, format, forced failure,
    // latency, then fill. A forced failure therefore never hides a wrong unit id.
    if (!reachable_) return fail(AdErrorCode::NetworkError, "Network error: no connection");
    auto served = AdUnits::format_of(slot.unit_id());
    if (!served)
        return fail(AdErrorCode::InvalidRequest,
                    "Invalid request: unknown ad unit id '" + slot.unit_id() + "'");
    if (*served != slot.format())
        return fail(AdErrorCode::InvalidRequest,
                    "Invalid request: ad unit '" + slot.unit_id() + "' serves " +
                        std::string(format_name(*served)) + " ads, not " +
                        std::string(format_name(slot.format())));
    const auto& knobs = s.format(slot.format());
    switch (knobs.failure) {
        case ForcedFailure::None:
            break;
        case ForcedFailure::NoFill:
            return fail(AdErrorCode::NoFill, "No fill");
        case ForcedFailure::NetworkError:
            return fail(AdErrorCode::NetworkError, "Network error: the ad server did not answer");
        case ForcedFailure::TimedOut:
            return timed_out();
    }
    if (latency >= s.timeout) return timed_out();
    if (fill >= knobs.fill_rate) return fail(AdErrorCode::NoFill, "No fill");
    a.creative = &creatives_.pick(slot.format(), pick);
    return a;
}

namespace {
// A load the worker drops unanswered (the SDK shut down) lets go of the slot's handlers: they
// may hold the very ad that owns the slot, which would then never be freed.
struct PendingLoad {
    std::shared_ptr<AdSlot> slot;
    bool answered = false;
    ~PendingLoad() {
        if (answered || !slot) return;
        AdSlot::Handlers gone;
        // Swapped out instead of cleared, so the handlers die after set_handlers has returned.
        // Their end may destroy the ad, whose destructor calls into this same slot.
        slot->set_handlers([&](AdSlot::Handlers& h) { std::swap(gone, h); });
    }
};
}  // namespace

void AdsCore::load(const std::shared_ptr<AdSlot>& slot) {
    std::uint64_t generation = slot->begin_load();
    // The answer is fixed here, on the calling thread, so a change of reachability during the
    // delay does not alter it.
    Answer a = answer(*slot);
    double due = worker_.now() + a.delay;
    // Shared because std::function may copy the task: the copies use one answered flag, and the
    // clean-up runs once, when the last of them goes.
    auto pending = std::make_shared<PendingLoad>();
    pending->slot = slot;
    worker_.at(due, [pending, slot, generation, a] {
        // Set before the stale check: an outdated answer must not strip the handlers, which by
        // then serve a newer load.
        pending->answered = true;
        if (!slot->finish_load(generation, a.error ? nullptr : a.creative)) return;
        if (a.error) {
            AdError e = *a.error;
            slot->deliver([&](const AdSlot::Handlers& h) {
                if (h.failed_to_load) h.failed_to_load(e);
            });
        } else {
            AdEvent ev = slot->event();
            slot->deliver([&](const AdSlot::Handlers& h) {
                if (h.loaded) h.loaded(ev);
            });
        }
    });
}

void AdsCore::deliver_soon(const std::shared_ptr<AdSlot>& slot,
                           std::function<void(const AdSlot::Handlers&)> call) {
    // Even when due at once, the call goes through the queue and not on the caller's stack. In a
    // deterministic run, one made from the game's thread waits for the next advance().
    worker_.at(worker_.now(), [slot, call = std::move(call)] { slot->deliver(call); });
}

void AdsCore::add_banner(const std::shared_ptr<AdSlot>& slot) {
    std::lock_guard lock(lists_mutex_);
    // The list holds weak pointers, so a banner leaves it by being freed; dead entries are cleared
    // here whenever a new one joins.
    std::erase_if(banners_, [](auto& w) { return w.expired(); });
    banners_.push_back(slot);
}

std::vector<std::shared_ptr<AdSlot>> AdsCore::banners() {
    std::lock_guard lock(lists_mutex_);
    std::vector<std::shared_ptr<AdSlot>> out;
    for (auto& w : banners_)
        if (auto s = w.lock()) out.push_back(std::move(s));
    return out;
}

void AdsCore::request_present(const std::shared_ptr<AdSlot>& slot) {
    std::lock_guard lock(lists_mutex_);
    // A strong reference, unlike the banner list: the slot stays alive until the screen takes the
    // request, even if its ad is dropped first.
    present_.push_back(slot);
}

std::vector<std::shared_ptr<AdSlot>> AdsCore::take_present_requests() {
    std::lock_guard lock(lists_mutex_);
    std::vector<std::shared_ptr<AdSlot>> out;
    out.swap(present_);
    return out;
}

}  // namespace fl
