#pragma once
// The menu half of the autoplay bot: it presses the buttons a player presses from the
// first screen to the first level, and closes the story when the menu is back after the
// last level. The level bot drives while the gameplay scene is on.
#include <memory>
#include <string>

namespace fl {

class AdAutoplay;
class Runtime;
class Button;

class MenuAutoplay {
  public:
    // `ads` is the hand on the ads shared with the level bot (may be none).
    explicit MenuAutoplay(Runtime& rt, std::shared_ptr<AdAutoplay> ads = nullptr);

    // Once per frame, after the frame's updates.
    void tick();
    bool finished() const { return finished_; }
    bool failed() const { return failed_; }

    // The story has ten levels; the menu coming back with fewer finished is a failure.
    static constexpr int kStoryLevels = 10;
    // Longest a menu screen may offer nothing to press (seconds of real time).
    static constexpr double kStuckAfter = 60;

  private:
    bool press(const std::string& handler);
    Button* clickable(const std::string& handler) const;
    void tick_menu();
    void finish_story();
    void fail(const std::string& why);

    Runtime& rt_;
    std::shared_ptr<AdAutoplay> ads_;
    std::string scene_;
    bool visit_offer_taken_ = false;  // the menu's rewarded offer, once per visit
    double idle_since_ = 0;
    double next_press_ = 0;
    bool played_ = false;  // the gameplay scene has been on
    bool finished_ = false;
    bool failed_ = false;
};

}  // namespace fl
