#include "render/binning_budget.hpp"

#include <algorithm>

#include "render/gl_functions.hpp"

namespace fl::render {

namespace {
// A batch that never finishes (a lost context) must not hang the game.
constexpr GLuint64 kWaitNs = 1'000'000'000;
}  // namespace

BinningBudget::~BinningBudget() {
    if (!gl.loaded()) return;
    for (GLsync s : handed_over_) gl.DeleteSync(s);
}

void BinningBudget::set(long triangles, int in_flight) {
    batch_ = std::max(0L, triangles);
    in_flight_ = std::max(1, in_flight);
    pending_ = 0;
}

void BinningBudget::drew(long triangles) {
    if (batch_ == 0) return;
    pending_ += triangles;
    if (pending_ < batch_) return;
    pending_ = 0;
    // The fence hands the batch over; waiting for an older one lets the driver free (and
    // reuse) what it sorted for it before it sorts the next.
    handed_over_.push_back(gl.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0));
    gl.Flush();
    while (static_cast<int>(handed_over_.size()) > in_flight_) {
        gl.ClientWaitSync(handed_over_.front(), 0, kWaitNs);
        gl.DeleteSync(handed_over_.front());
        handed_over_.pop_front();
    }
}

}  // namespace fl::render
