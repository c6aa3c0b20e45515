/*
 * Ties the ads core, the ad screen and the consent module to one runtime, and registers the result
 * so it can be found from that runtime. Each frame passes the network state and the clock to the
 * core, then lets the ad screen update. Initialisation is a timed job on the core's worker, while
 * work for the main thread is wrapped in a scope that teardown cancels.
 */
#include "platform/ads/mobile_ads.hpp"

#include <cstdio>
#include <map>
#include <mutex>

#include "engine/assets.hpp"
#include "engine/runtime.hpp"
#include "platform/ads/ad_screen.hpp"
#include "platform/ads/ads_core.hpp"
#include "platform/ads/consent_information.hpp"

namespace fl {

namespace {

// Guards the map below for lookups, construction and destruction alike. The map owns nothing.
std::mutex g_registry_mutex;
std::map<const Runtime*, MobileAds*> g_registry;

// A stable 32-hex-digit id for this device, made from its data folder.
std::string device_hashed_id(const std::string& seed) {
    // FNV-1a over the seed's bytes. Two different start values give two 64-bit halves; the same
    // folder path always gives the same id, and another path gives another seed.
    auto fnv = [&](std::uint64_t h) {
        for (unsigned char c : seed) h = (h ^ c) * 0x100000001b3ULL;
        return h;
    };
    // 32 hex digits and the closing zero.
    char out[33];
    std::snprintf(out, sizeof out, "%016llX%016llX",
                  static_cast<unsigned long long>(fnv(0xcbf29ce484222325ULL)),
                  static_cast<unsigned long long>(fnv(0x84222325cbf29ce4ULL)));
    return out;
}

}  // namespace

MobileAds::MobileAds(Runtime& runtime, AdNetworkSettings settings, CreativeLibrary creatives)
    : runtime_(runtime),
      core_(std::make_shared<AdsCore>(runtime.app(), runtime.log(), std::move(settings),
                                      std::move(creatives), runtime.headless())) {
    // Set before the first frame, so early work already sees the real network state.
    core_->set_reachable(runtime.app().internet_reachable());
    screen_ = std::make_unique<AdScreen>(core_, runtime.app());
    consent_ = std::make_unique<ConsentInformation>(
        core_, [this](std::function<void()> fn) { post_to_main(std::move(fn)); }, runtime.prefs(),
        runtime.log(), device_hashed_id(runtime.app().data_dir()));
    runtime.add_overlay(this);
    std::lock_guard lock(g_registry_mutex);
    g_registry[&runtime] = this;
}

MobileAds::~MobileAds() {
    {
        std::lock_guard lock(g_registry_mutex);
        // Erases the entry only if it is still this object's, as a later SDK for the same runtime
        // overwrites it.
        if (auto it = g_registry.find(&runtime_); it != g_registry.end() && it->second == this)
            g_registry.erase(it);
    }
    runtime_.remove_overlay(this);
    // The worker first: after it nothing new is posted, and what was posted does nothing.
    core_->shutdown();
    scope_.cancel();
}

MobileAds* MobileAds::of(const Runtime& runtime) {
    std::lock_guard lock(g_registry_mutex);
    auto it = g_registry.find(&runtime);
    return it == g_registry.end() ? nullptr : it->second;
}

std::unique_ptr<MobileAds> MobileAds::install(Runtime& runtime, const std::string& settings_file) {
    // Passed on so that loading can tell a file the caller asked for from the default path.
    bool given = !settings_file.empty();
    std::string path = given ? settings_file : runtime.app().data_dir() + "/ad-network.json";
    auto settings = AdNetworkSettings::load(path, given, runtime.log());
    auto creatives = CreativeLibrary::load(asset_path("ads"), runtime.log());
    return std::make_unique<MobileAds>(runtime, std::move(settings), std::move(creatives));
}

const AdNetworkSettings& MobileAds::settings() const {
    return core_->settings();
}

void MobileAds::initialize(std::function<void(const InitializationStatus&)> done) {
    auto core = core_;
    // The delay applies until an initialisation has succeeded: at time 10 with a latency of 0.5
    // the job is due at 10.5, and later calls are due at once. Reachability is read when the job
    // runs, not here, and a failed try leaves the flag unset.
    double due = core->worker().now() + (initialized_ ? 0.0 : core->settings().latency_min);
    core->worker().at(due, [this, core, done] {
        InitializationStatus status;
        if (core->reachable()) {
            status[kAdapterName] = {AdapterState::Ready, "Ready"};
            initialized_ = true;
        } else {
            status[kAdapterName] = {AdapterState::NotReady, "The ad server cannot be reached"};
        }
        if (done) done(status);
    });
}

bool MobileAds::initialized() const {
    return initialized_;
}

void MobileAds::post_to_main(std::function<void()> fn) {
    core_->post_to_main(scope_.wrap(std::move(fn)));
}

bool MobileAds::before_frame(Input& input, const GameTime& time) {
    // Reachability goes first, so jobs that fall due in this advance see this frame's network
    // state. The unscaled clock keeps ad timing independent of the game's time scale.
    core_->set_reachable(runtime_.app().internet_reachable());
    core_->worker().advance(time.unscaled_time);
    return screen_->update(input, time.unscaled_time);
}

}  // namespace fl
