#pragma once
// The showroom leg of the autoplay bot: browses to the second taxi, buys it (unless owned),
// previews and buys one part, presses play, and then watches the menu and level bots until a level
// has been completed with that taxi.
#include <string>

namespace fl {

class Runtime;
struct Car;

class ShowroomAutoplay {
  public:
    explicit ShowroomAutoplay(Runtime& rt) : rt_(rt) {}

    static constexpr int kTaxi = 1;
    // Game seconds the showroom may take before the bot gives up.
    static constexpr double kShowroomTimeout = 30;

    // Once per frame, after the frame's updates, before the level bot.
    void tick();
    bool finished() const { return finished_; }
    bool failed() const { return failed_; }

  private:
    enum class Step { Browse, BuyTaxi, OpenPaint, Preview, BuyPart, Play, Away };
    void tick_showroom();
    void tick_gameplay();
    bool press(const std::string& handler);
    void fail(const std::string& why);
    bool owned(const Car& car) const;

    Runtime& rt_;
    Step step_ = Step::Browse;
    double next_press_ = 0;
    double entered_ = -1;
    // The part to buy: its kind (colour, rim, board, decal), position and handlers.
    int kind_ = -1;
    int part_ = -1;
    std::string open_, preview_, purchase_;
    bool finished_ = false;
    bool failed_ = false;
};

}  // namespace fl
