#pragma once

namespace fl {

// The engine step in which the orbit motion and the tap step run.
enum class everyFrameOptions { EveryFrame = 0, AfterFrame = 1, PhysicsStep = 2 };

}  // namespace fl
