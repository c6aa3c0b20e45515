#pragma once
// An event that scene code subscribes to: each subscriber is called once per firing, in the
// order it subscribed. A subscription is a token, so a subscriber that goes away takes
// itself off. Main thread only.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace fl {

template <class Delegate>
class AdEventList {
  public:
    using Token = std::uint64_t;

    Token subscribe(Delegate fn) {
        subscribers_.push_back({++last_, std::move(fn)});
        return last_;
    }
    void unsubscribe(Token token) {
        std::erase_if(subscribers_, [token](const Entry& e) { return e.token == token; });
    }
    template <class... Args>
    void fire(Args&&... args) const {
        // A subscriber may subscribe or unsubscribe while it is called: walk a copy, and skip
        // whoever was taken off meanwhile.
        const std::vector<Entry> now = subscribers_;
        for (const Entry& e : now)
            if (subscribed(e.token) && e.fn) e.fn(args...);
    }
    bool subscribed(Token token) const {
        for (const Entry& e : subscribers_)
            if (e.token == token) return true;
        return false;
    }
    std::size_t size() const { return subscribers_.size(); }

  private:
    struct Entry {
        Token token;
        Delegate fn;
    };
    std::vector<Entry> subscribers_;
    Token last_ = 0;
};

}  // namespace fl
