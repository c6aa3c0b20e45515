#pragma once
// Calls wired in the scene at four moments of an object's life: its first frame, each
// enable, each disable, and its destruction.
#include <functional>
#include <string>
#include <vector>

#include "engine/behaviour.hpp"

namespace fl {

class Enable_Disable_Handler : public Behaviour {
  public:
    struct Action {
        std::string name;  // what it calls, for logs and bots
        std::function<void()> call;
    };
    using Actions = std::vector<Action>;

    Actions start_actions;  // `start`
    Actions onEnable;
    Actions onDisable;
    Actions onDestroy;

    void start() override { fire(start_actions); }
    void on_enable() override { fire(onEnable); }
    void on_disable() override { fire(onDisable); }
    void on_destroy() override { fire(onDestroy); }

  private:
    static void fire(const Actions& actions) {
        for (const Action& a : actions)
            if (a.call) a.call();
    }
};

}  // namespace fl
