/*
 * Recomputes a canvas's reference resolution from the screen size on each enable.
 */
#include "ads/canvas_setting.hpp"

#include <algorithm>

#include "engine/application.hpp"
#include "engine/canvas.hpp"
#include "engine/game_object.hpp"
#include "engine/runtime.hpp"

namespace fl {

void CanvasSetting::on_enable() {
    _Canvas = object().get<Canvas>();
    if (!_Canvas) return;
    // Saved once, because the last line overwrites the canvas's value and a later enable would
    // otherwise fit an already fitted size.
    if (authored_.x <= 0 || authored_.y <= 0) authored_ = _Canvas->reference_resolution;
    const Application& app = runtime().app();
    const float w = static_cast<float>(app.screen_width());
    const float h = static_cast<float>(app.screen_height());
    if (w <= 0 || h <= 0 || authored_.x <= 0 || authored_.y <= 0) return;
    // 1280x720 on 800x600: min(0.625, 0.833) gives 0.625, so the reference becomes 1280x960.
    const float fit = std::min(w / authored_.x, h / authored_.y);
    _Canvas->reference_resolution = {w / fit, h / fit};
}

}  // namespace fl
