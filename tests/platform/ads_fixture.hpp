#pragma once
// A headless runtime with the SDK on it, a recorder of the events its handlers see (and on
// which thread), and taps on what the SDK has on screen, as a player's finger would do.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/assets.hpp"
#include "engine/runtime.hpp"
#include "platform/ads/ad_screen.hpp"
#include "platform/ads/mobile_ads.hpp"

namespace fl::testing {

// Thread-safe list of what happened, with whether it happened on the main thread.
class EventRecorder {
  public:
    void add(std::string what) {
        std::lock_guard lock(mutex_);
        events_.push_back(std::move(what));
        on_main_.push_back(std::this_thread::get_id() == main_);
    }
    std::vector<std::string> events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }
    bool any_on_main() const {
        std::lock_guard lock(mutex_);
        for (bool b : on_main_)
            if (b) return true;
        return false;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        events_.clear();
        on_main_.clear();
    }
    bool has(const std::string& what) const {
        auto e = events();
        return std::find(e.begin(), e.end(), what) != e.end();
    }

  private:
    std::thread::id main_ = std::this_thread::get_id();
    mutable std::mutex mutex_;
    std::vector<std::string> events_;
    std::vector<bool> on_main_;
};

class AdsFixture : public ::testing::Test {
  protected:
    static constexpr double kStep = 1.0 / 60.0;

    void make(AdNetworkSettings settings = {},
              RuntimeOptions options = RuntimeOptions::for_tests()) {
        ads.reset();
        rt = std::make_unique<Runtime>(options);
        rt->app().set_screen_size(1280, 720);
        ads = std::make_unique<MobileAds>(*rt, settings,
                                          CreativeLibrary::load(asset_path("ads"), rt->log()));
    }
    void SetUp() override { make(); }
    void TearDown() override { ads.reset(); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) rt->frame(kStep);
    }
    void seconds(double s) { frames(static_cast<int>(s / kStep + 0.5)); }
    bool until(const std::function<bool()>& done, double max_seconds = 30) {
        return rt->run_until(done, kStep, static_cast<std::uint64_t>(max_seconds / kStep));
    }
    AdScreen& screen() { return ads->screen(); }

    // Press and release on the middle of what the SDK shows under that name.
    void tap(const std::string& name) {
        const AdScreen::Element* e = screen().element(name);
        ASSERT_NE(e, nullptr) << "nothing named " << name << " on screen";
        tap_at(e->rect.center());
    }
    void tap_at(Vec2 p) {
        rt->input().set_pointer(p);
        rt->input().set_mouse_button(0, true);
        frames(1);
        rt->input().set_mouse_button(0, false);
        frames(1);
    }
    void press_back() {
        rt->input().set_key(Key::Escape, true);
        frames(1);
        rt->input().set_key(Key::Escape, false);
        frames(1);
    }

    std::unique_ptr<Runtime> rt;
    std::unique_ptr<MobileAds> ads;
    EventRecorder rec;
};

}  // namespace fl::testing
