#pragma once
// The shared state of one ad object (a banner view or a full-screen ad), between the game's
// handle, the worker that delivers its events and the screen that draws it. Handlers run on
// the worker; destroy() waits for a handler that is running, so after it returns the owner
// is never called again.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "platform/ads/ad_creative.hpp"
#include "platform/ads/ad_error.hpp"
#include "platform/ads/ad_event.hpp"
#include "platform/ads/ad_format.hpp"
#include "platform/ads/ad_position.hpp"
#include "platform/ads/ad_size.hpp"

namespace fl {

class AdSlot {
  public:
    enum class State { Idle, Loading, Loaded, Failed, Showing, Spent };

    struct Handlers {
        std::function<void(const AdEvent&)> loaded, opened, closed, clicked, impression;
        std::function<void(const AdError&)> failed_to_load, failed_to_show;
        std::function<void(const Reward&)> reward;
    };

    struct Banner {
        AdSize size = AdSize::banner();
        AdPosition position = AdPosition::Top;
        bool hidden = false;
    };

    // What the screen needs of the slot at one moment.
    struct Snapshot {
        State state = State::Idle;
        bool destroyed = false;
        bool hidden = false;
        std::optional<AdCreative> creative;
    };

    AdSlot(AdFormat format, std::string unit_id, std::optional<Banner> banner = std::nullopt)
        : format_(format), unit_id_(std::move(unit_id)), banner_(banner) {}

    AdFormat format() const { return format_; }
    const std::string& unit_id() const { return unit_id_; }
    bool is_banner() const { return banner_.has_value(); }
    Banner banner() const;

    // Any thread.
    void set_handlers(const std::function<void(Handlers&)>& edit);
    State state() const;
    Snapshot snapshot() const;
    AdEvent event() const;
    void set_hidden(bool hidden);
    // Changes whenever anything the screen shows of the slot may have; unique across slots.
    std::uint64_t revision() const;

    // A new load starts; an older one's answer is ignored from now on.
    std::uint64_t begin_load();
    // The answer of load `generation`; false when it is stale or the ad was destroyed.
    bool finish_load(std::uint64_t generation, const AdCreative* creative);
    // Loaded -> Showing; otherwise the error a second or early show gets.
    std::optional<AdError> begin_show();
    void set_state(State s);

    // Worker: calls the handler `pick` chooses, unless the ad was destroyed.
    void deliver(const std::function<void(const Handlers&)>& call);
    // Drops the handlers; waits for one running elsewhere unless called from the worker.
    void destroy(bool on_worker_thread);
    bool destroyed() const;

  private:
    const AdFormat format_;
    const std::string unit_id_;
    mutable std::mutex mutex_;
    std::condition_variable idle_;
    std::optional<Banner> banner_;
    Handlers handlers_;
    State state_ = State::Idle;
    std::optional<AdCreative> creative_;
    std::uint64_t generation_ = 0;
    int delivering_ = 0;
    bool destroyed_ = false;
    std::uint64_t revision_ = next_revision();

    static std::uint64_t next_revision();
};

}  // namespace fl
