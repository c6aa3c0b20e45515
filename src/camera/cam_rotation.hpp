#pragma once
// The orbit settings and state of the showroom camera, and its motion. One step is split
// into the rotation, the distance and the position, so each can be driven on its own.
#include <cstdint>

#include "camera/every_frame_options.hpp"
#include "engine/math.hpp"

namespace fl {

class GameObject;

class CamRotation {
  public:
    bool drag = false;
    bool Enable = true;
    bool GetInput = true;
    float Optimizer = 0.5f;
    bool Arrange = true;
    bool idleRotation = true;
    bool useCurrentLoc = true;
    everyFrameOptions Frame = everyFrameOptions::PhysicsStep;
    GameObject* targetObject = nullptr;
    Vec3 targetOffset{0, -0.75f, 0};
    float averageDistance = 8;
    Vec2 DistanceMinMax{5, 6};
    Vec2 YLimit{-3, 25};
    Vec2 sensivety{200, 200};
    std::int32_t zoomSpeed = 40;
    float zoomDampening = 5;
    float idleWait = 1;
    float idleSpeed = 200;
    Vec2 RoationMinMax{15, 5.4f};  // x = yaw, y = pitch, in degrees

    // The per-call increment: one physics step at the engine's default rate.
    static constexpr float kStep = 0.02f;

    // What one step reads from the engine.
    struct StepInput {
        float mouse_x = 0;
        float mouse_y = 0;
        float scroll = 0;
        bool middle_button = false;
        bool left_alt = false;
        bool left_control = false;
        float smooth_dt = 0;  // the engine's smoothed frame time
    };
    enum class Case { Glide, FineZoom, Drag, Idle };

    void Start(GameObject& trans);
    void Move(GameObject& trans);
    void rotatearound(GameObject& trans);
    // rotatearound with the input given instead of read.
    void step(GameObject& trans, const StepInput& in);
    Case rotation_step(GameObject& trans, const StepInput& in);
    void distance_step(const StepInput& in);
    void position_step(GameObject& trans, float smooth_dt);

    void ToggleInput() { GetInput = !GetInput; }
    void ToggleEnable() { Enable = !Enable; }
    void SetInput(bool v) { GetInput = v; }
    void SetEnable(bool v) { Enable = v; }

    static float ClampAngle(float angle, float min, float max);
    // The engine's quaternion Lerp: factor clamped to [0, 1], shortest way, normalised.
    static Quat Lerp(Quat a, Quat b, float t);

    float currentDistance = 0;
    float desiredDistance = 0;
    Quat currentRotation{};
    Quat desiredRotation{};
    Quat rotation{};
    Vec3 position{};
    float idleTimer = 0;
    float idleSmooth = 0;

    static StepInput read_input(const GameObject& trans);
};

}  // namespace fl
