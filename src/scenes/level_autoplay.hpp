#pragma once
// Plays the gameplay scene as a player would: waits for the mission panel and presses OK,
// hands the taxi to the autopilot to reach the drop-off zone, waits for the completion panel
// and presses "next", level after level, until the menu comes back. A guided bot drives by
// the player's route guidance alone: it follows the route drawn on the road and knows the
// drop-off only as the end of that route.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/handle.hpp"

namespace fl {

class AdAutoplay;
class Runtime;
class GameObject;

class LevelAutoplay {
  public:
    // Game seconds a level may take before the bot gives up.
    static constexpr double kLevelTimeout = 300.0;
    // Game seconds the taxi may stand at the end of its route outside the drop-off zone.
    static constexpr double kArrivedGrace = 5.0;

    // Takes the level's rewarded offers when `ads` watches them: the double reward on each
    // completion and the skip once, on this level.
    static constexpr int kSkipLevel = 6;

    explicit LevelAutoplay(Runtime& rt, bool quit_on_menu,
                           std::shared_ptr<AdAutoplay> ads = nullptr, bool guided = false);
    LevelAutoplay(const LevelAutoplay&) = delete;
    LevelAutoplay& operator=(const LevelAutoplay&) = delete;

    // Once per frame, after the frame's updates.
    void tick();

    bool finished() const { return finished_; }
    bool failed() const { return failed_; }
    int levels_completed() const { return completed_; }

  private:
    enum class Step { Idle, WaitMission, Driving, Skipping, WaitComplete, WaitNext, Leaving };

    void on_scene(const std::string& name);
    void fail(const std::string& reason);
    bool press(GameObject* root, const std::string& handler);

    bool busy() const;
    bool watch() const;

    Runtime& rt_;
    bool quit_on_menu_;
    std::shared_ptr<AdAutoplay> ads_;
    bool doubled_ = false;
    bool skip_taken_ = false;
    bool guided_;
    std::uint64_t followed_plan_ = 0;  // the guidance's plan the taxi drives now
    bool guidance_seen_ = false;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    Step step_ = Step::Idle;
    int level_ = 0;
    int completed_ = 0;
    double level_started_ = 0;
    Handle<GameObject> drop_;  // the bot outlives scenes
    double arrived_at_ = -1;
    bool scene_fresh_ = false;
    bool finished_ = false;
    bool quit_sent_ = false;
    bool failed_ = false;
};

}  // namespace fl
