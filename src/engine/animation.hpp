#pragma once
// Legacy animation: named clips, played by name.
#include <map>
#include <string>

#include "engine/animation_clip.hpp"
#include "engine/behaviour.hpp"

namespace fl {

class Animation : public Behaviour {
  public:
    std::map<std::string, ClipPtr> clips;
    std::string default_clip;
    bool play_automatically = false;

    void add_clip(ClipPtr c) {
        if (default_clip.empty()) default_clip = c->name;
        clips[c->name] = std::move(c);
    }
    // Returns false (nothing changes) when there is no clip of that name.
    bool play(const std::string& name);
    bool play() { return play(default_clip); }
    void stop() { current_.reset(); }
    bool is_playing() const { return current_ != nullptr; }
    bool is_playing(const std::string& name) const { return current_ && current_->name == name; }
    const std::string& current_name() const;

    void start() override;
    void update() override;

  private:
    ClipPtr current_;
    float t_ = 0;
};

}  // namespace fl
