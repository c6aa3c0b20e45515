#pragma once
// What every ad object of one SDK shares: the worker, the house network that answers
// requests, and the lists the screen reads. Thread-safe; ad handles keep it alive, so a
// handle that outlives the SDK still destroys cleanly.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "platform/ads/ad_network_settings.hpp"
#include "platform/ads/ad_slot.hpp"
#include "platform/ads/ad_worker.hpp"
#include "platform/ads/creative_library.hpp"

namespace fl {

class Application;
class Log;

class AdsCore {
  public:
    AdsCore(Application& app, Log& log, AdNetworkSettings settings, CreativeLibrary creatives,
            bool deterministic);
    ~AdsCore();

    const AdNetworkSettings& settings() const { return settings_; }
    Log& log() { return log_; }
    AdWorker& worker() { return worker_; }
    // Hands a closure to the main thread (runs during the next frame).
    void post_to_main(std::function<void()> fn);

    void set_reachable(bool on) { reachable_ = on; }
    bool reachable() const { return reachable_; }
    // Ends the worker: from now on nothing is delivered.
    void shutdown();

    // Starts a load of the slot; its loaded or failed event comes on the worker.
    void load(const std::shared_ptr<AdSlot>& slot);
    // Delivers an event of the slot on the worker as soon as it can.
    void deliver_soon(const std::shared_ptr<AdSlot>& slot,
                      std::function<void(const AdSlot::Handlers&)> call);

    // A random number of the seeded generator (any thread).
    std::uint64_t next_random();
    double next_unit();

    // Banner views that exist, for the screen.
    void add_banner(const std::shared_ptr<AdSlot>& slot);
    std::vector<std::shared_ptr<AdSlot>> banners();
    // Full-screen ads asked to show, taken by the screen on the main thread.
    void request_present(const std::shared_ptr<AdSlot>& slot);
    std::vector<std::shared_ptr<AdSlot>> take_present_requests();

  private:
    struct Answer {
        double delay = 0;
        std::optional<AdError> error;
        const AdCreative* creative = nullptr;
    };
    Answer answer(const AdSlot& slot);

    Application& app_;
    Log& log_;
    const AdNetworkSettings settings_;
    const CreativeLibrary creatives_;
    std::atomic<bool> reachable_{true};
    std::mutex random_mutex_;
    std::mt19937_64 random_;
    std::mutex lists_mutex_;
    std::vector<std::weak_ptr<AdSlot>> banners_;
    std::vector<std::shared_ptr<AdSlot>> present_;
    AdWorker worker_;  // last: stops first, while the rest still exists
};

}  // namespace fl
