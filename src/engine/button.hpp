#pragma once
// A pressable UI control. Handlers are wired by the scene; click() is what a press does.
#include <functional>
#include <string>
#include <vector>

#include "engine/behaviour.hpp"
#include "engine/color.hpp"
#include "engine/handle.hpp"

namespace fl {

class Button : public Behaviour {
  public:
    bool interactable = true;
    Color normal_color = Color::white();
    Color pressed_color = Color::rgb(200, 200, 200);
    Color disabled_color = Color::rgb(200, 200, 200, 128);

    struct Handler {
        std::string name;  // the handler's name, for logs and the bot
        std::function<void()> fn;
        // The object whose component has it, where its name alone could mean several (as
        // a scene file writes it); none: the one object that has a handler of the name.
        Handle<GameObject> target;
    };
    std::vector<Handler> on_click;
    void add_listener(std::string name, std::function<void()> fn) {
        on_click.push_back({std::move(name), std::move(fn), {}});
    }

    // Runs the handlers if the button can be pressed now; returns whether it was.
    bool click();
    bool can_click() const { return interactable && is_active_and_enabled(); }
    bool pressed = false;  // held under the pointer (for the look)
};

}  // namespace fl
