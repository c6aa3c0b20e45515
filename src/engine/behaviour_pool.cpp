#include "engine/behaviour_pool.hpp"

#include <mutex>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define FL_POOL_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FL_POOL_OFF 1
#endif
#endif

namespace fl {

namespace {

constexpr std::size_t kGrain = 16;  // what operator new guarantees, so slots keep it
constexpr std::size_t kLargest = 1024;
constexpr std::size_t kBlock = 64 * 1024;

struct Slot {
    Slot* next;
};

// Behaviours are made on the main thread, but nothing here has to count on it.
struct Pool {
    std::mutex mutex;
    Slot* free[kLargest / kGrain + 1] = {};
    char* next = nullptr;
    char* end = nullptr;
};

Pool& pool() {
    // Never destroyed: a behaviour held by a static may go after the pool would have. The
    // blocks stay reachable from here, so a leak check does not count them.
    static Pool* p = new Pool;
    return *p;
}

// Under AddressSanitizer each behaviour keeps its own allocation, so that a use after free
// is still caught.
#ifdef FL_POOL_OFF
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

}  // namespace

void* BehaviourPool::allocate(std::size_t size) {
    if (!kPooled || size > kLargest) return ::operator new(size);
    const std::size_t slot = (size + kGrain - 1) / kGrain;
    Pool& p = pool();
    std::lock_guard lock(p.mutex);
    if (Slot* s = p.free[slot]) {
        p.free[slot] = s->next;
        return s;
    }
    const std::size_t bytes = slot * kGrain;
    if (static_cast<std::size_t>(p.end - p.next) < bytes) {
        // The old block's tail (less than the largest slot) stays unused.
        p.next = static_cast<char*>(::operator new(kBlock));
        p.end = p.next + kBlock;
    }
    void* out = p.next;
    p.next += bytes;
    return out;
}

void BehaviourPool::release(void* ptr, std::size_t size) noexcept {
    if (!ptr) return;
    if (!kPooled || size > kLargest) {
        ::operator delete(ptr);
        return;
    }
    const std::size_t slot = (size + kGrain - 1) / kGrain;
    Pool& p = pool();
    std::lock_guard lock(p.mutex);
    auto* s = static_cast<Slot*>(ptr);
    s->next = p.free[slot];
    p.free[slot] = s;
}

}  // namespace fl
