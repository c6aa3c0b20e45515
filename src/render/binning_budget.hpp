#pragma once

#include <GL/glcorearb.h>

#include <deque>

namespace fl::render {

/// Bounds what a software rasteriser holds of a frame. Such a driver sorts every triangle
/// into screen tiles before it draws any, and keeps that sorted copy (some 450 bytes a
/// triangle for the lit shader, tens of megabytes for a street) until it reuses the batch:
/// so a frame goes to it in batches of a few thousand triangles, and a batch is only begun
/// once the one two before it is drawn. The rasteriser draws one batch while the next is
/// sorted, so the frame takes no longer. Off unless asked for: a GPU, a tiling one above all,
/// pays for every batch its frame is cut into.
class BinningBudget {
  public:
    BinningBudget() = default;
    ~BinningBudget();
    BinningBudget(const BinningBudget&) = delete;
    BinningBudget& operator=(const BinningBudget&) = delete;

    /// `triangles` per batch, 0 for no limit; at most `in_flight` batches handed over and not
    /// yet drawn.
    void set(long triangles, int in_flight = 2);
    bool enabled() const { return batch_ > 0; }
    /// After a draw of `triangles`: once the batch is full it goes to the rasteriser.
    void drew(long triangles);

  private:
    long batch_ = 0;
    int in_flight_ = 2;
    long pending_ = 0;
    std::deque<GLsync> handed_over_;
};

}  // namespace fl::render
