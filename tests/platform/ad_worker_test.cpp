// The SDK's worker in a deterministic run: what the game hands over during a frame is delivered
// at the next frame's clock, never in between, so thread scheduling cannot move an event.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/ads/ad_worker.hpp"

namespace fl {
namespace {

TEST(AdWorker, TaskFromTheGameWaitsForTheNextFramesClockInADeterministicRun) {
    AdWorker worker(true);
    worker.advance(1.0);
    std::atomic<int> ran{0};
    std::atomic<int> chained{0};
    // Handed over mid-frame, due at once: it must not run before the next advance.
    worker.at(worker.now(), [&] {
        ++ran;
        // A task the worker adds for itself still runs within the same wait.
        worker.at(worker.now(), [&] { ++chained; });
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(ran, 0);
    worker.advance(1.02);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(chained, 1);
}

TEST(AdWorker, FreeRunningWorkerRunsADueTaskWithoutWaitingForTheClock) {
    AdWorker worker(false);
    worker.advance(1.0);
    std::atomic<int> ran{0};
    worker.at(worker.now(), [&] { ++ran; });
    for (int i = 0; i < 200 && ran == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(ran, 1);
}

}  // namespace
}  // namespace fl
