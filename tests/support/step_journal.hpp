#pragma once
// A behaviour that writes every lifecycle step it receives into a shared journal, as
// "tag:step", and can run a hook from its disable or destroy step.
#include <functional>
#include <string>
#include <vector>

#include "engine/behaviour.hpp"

namespace fl::test {

using Journal = std::vector<std::string>;

struct StepRecorder : Behaviour {
    Journal* journal;
    std::string tag;
    std::function<void()> when_disabled, when_destroyed;
    StepRecorder(Journal* j, std::string t) : journal(j), tag(std::move(t)) {}
    void note(const char* step) { journal->push_back(tag + ":" + step); }
    void awake() override { note("awake"); }
    void on_enable() override { note("enable"); }
    void start() override { note("start"); }
    void update() override { note("update"); }
    void late_update() override { note("late"); }
    void on_disable() override {
        note("disable");
        if (when_disabled) when_disabled();
    }
    void on_destroy() override {
        note("destroy");
        if (when_destroyed) when_destroyed();
    }
    void on_application_quit() override { note("quit"); }
};

// The entries of a journal that name one of the given steps, in order.
inline Journal steps_of(const Journal& j, const std::vector<std::string>& steps) {
    Journal out;
    for (const auto& e : j) {
        auto colon = e.find(':');
        for (const auto& s : steps)
            if (e.compare(colon + 1, std::string::npos, s) == 0) out.push_back(e);
    }
    return out;
}

}  // namespace fl::test
