#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fl::render {

/// A replayable list of timed pointer and key actions, one per line:
///
///     # comment
///     1.5   click 640 360      pointer down, up on the next frame (window pixels)
///     2     down 100 200 | up 100 200 | move 300 200
///     2.5   key Escape         key down, up on the next frame (SDL key names)
///     3     keydown Up | keyup Up
///     4     press PlayButton   click the middle of the named UI object
///     f120  screenshot out.png at frame 120 rather than a time
///     9     quit
class InputScript {
  public:
    enum class Kind { Click, Down, Up, Move, Key, KeyDown, KeyUp, Press, Screenshot, Quit };

    struct Action {
        double time = 0;  // seconds since the first frame; unused when frame >= 0
        int frame = -1;
        Kind kind = Kind::Quit;
        float x = 0, y = 0;
        std::string name;  // key name, object name or file
    };

    /// Returns false with "line N: ..." in `error` on a bad line.
    bool parse(std::string_view text, std::string& error);
    bool load(const std::string& path, std::string& error);

    /// Actions that have come due by `time` / `frame`, in file order, each handed out once.
    std::vector<Action> due(double time, int frame);
    bool finished() const { return next_ >= actions_.size(); }
    const std::vector<Action>& actions() const { return actions_; }

  private:
    std::vector<Action> actions_;
    std::size_t next_ = 0;
};

}  // namespace fl::render
