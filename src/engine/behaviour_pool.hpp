#pragma once
// Where behaviours live: side by side in large blocks, in the order they are made. A frame's
// passes call them in that order; spread out among their objects' memory each one was a cache
// miss of its own, and a pass over 100k behaviours took twice as long per behaviour as one
// over 1k. Freed slots are used again by behaviours of the same size.
#include <cstddef>

namespace fl {

class BehaviourPool {
  public:
    static void* allocate(std::size_t size);
    static void release(void* p, std::size_t size) noexcept;
};

}  // namespace fl
