/*
 * Orbits a camera around a target object. Start finds or creates the target and takes over the
 * camera's present pose; after that each Move reads the input and runs three steps. Their order
 * matters: the rotation and distance steps set the values from which the position step places the
 * camera. Arrange marks a glide back into place, during which dragging and idle turning are
 * suspended, and the position step ends it.
 */
#include "camera/cam_rotation.hpp"

#include <algorithm>
#include <cmath>

#include "engine/game_object.hpp"
#include "engine/runtime.hpp"

namespace fl {

namespace {

float lerpf(float a, float b, float t) {
    return a + (b - a) * std::clamp(t, 0.0f, 1.0f);
}

float unsigned_angle(Vec3 a, Vec3 b) {
    const float d = a.normalized().dot(b.normalized());
    // Rounding can push the dot product just past 1, where acos would return NaN.
    return std::acos(std::clamp(d, -1.0f, 1.0f)) * kRad2Deg;
}

}  // namespace

float CamRotation::ClampAngle(float angle, float min, float max) {
    // Takes off one turn at most before clamping: 400 becomes 40, while 800 becomes 440 and ends
    // at max.
    if (angle < -360) angle += 360;
    if (angle > 360) angle -= 360;
    return std::clamp(angle, min, max);
}

Quat CamRotation::Lerp(Quat a, Quat b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    // A quaternion and its negative are the same rotation; flipping one makes the blend take the
    // shorter way round.
    if (a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w < 0) b = {-b.x, -b.y, -b.z, -b.w};
    const float s = 1 - t;
    return Quat{a.x * s + b.x * t, a.y * s + b.y * t, a.z * s + b.z * t, a.w * s + b.w * t}
        .normalized();
}

CamRotation::StepInput CamRotation::read_input(const GameObject& trans) {
    Runtime& rt = trans.runtime();
    const Input& in = rt.input();
    StepInput s;
    s.mouse_x = in.axis("Mouse X");
    s.mouse_y = in.axis("Mouse Y");
    s.scroll = in.axis("Mouse ScrollWheel");
    s.middle_button = in.mouse_button(2);
    s.left_alt = in.key(Key::LeftAlt);
    s.left_control = in.key(Key::LeftControl);
    s.smooth_dt = rt.time().smooth_delta_time;
    return s;
}

void CamRotation::Start(GameObject& trans) {
    Runtime& rt = trans.runtime();
    if (!targetObject) {
        targetObject = rt.find_with_tag("Player");
        if (!targetObject) {
            targetObject = rt.create("Cam Target");
            targetObject->set_position(trans.position() + trans.forward() * averageDistance);
        }
    }
    position = trans.position();
    rotation = trans.rotation();
    if (useCurrentLoc) {
        RoationMinMax.x = unsigned_angle(Vec3::right(), trans.right());
        RoationMinMax.y = unsigned_angle(Vec3::up(), trans.up());
    }
    // The camera sits behind the target along its view direction. The offset is subtracted, so a
    // positive y lowers it.
    position =
        targetObject->position() - (rotation * Vec3::forward() * currentDistance + targetOffset);
}

void CamRotation::Move(GameObject& trans) {
    if (Enable) {
        rotatearound(trans);
    } else {
        // Arms the glide while disabled, so the camera eases back when enabled again instead of
        // jumping.
        Arrange = true;
    }
}

void CamRotation::rotatearound(GameObject& trans) {
    step(trans, read_input(trans));
}

void CamRotation::step(GameObject& trans, const StepInput& in) {
    rotation_step(trans, in);
    distance_step(in);
    position_step(trans, in.smooth_dt);
}

CamRotation::Case CamRotation::rotation_step(GameObject& trans, const StepInput& in) {
    float& yaw = RoationMinMax.x;
    float& pitch = RoationMinMax.y;
    if (Arrange) {
        desiredRotation = Quat::euler(pitch, yaw, 0);
        currentRotation = trans.rotation();
        rotation = Lerp(currentRotation, desiredRotation, in.smooth_dt);
        trans.set_rotation(rotation);
        return Case::Glide;
    }
    if (GetInput && in.middle_button && in.left_alt && in.left_control) {
        // Scaling by the distance itself makes a movement change it by the same proportion near or
        // far. The result is clamped later, in distance_step.
        desiredDistance += in.mouse_y * -kStep * static_cast<float>(zoomSpeed) * 0.125f *
                           std::abs(desiredDistance);
        return Case::FineZoom;
    }
    if (GetInput && drag) {
        yaw += in.mouse_x * sensivety.x * kStep;
        pitch = ClampAngle(pitch - in.mouse_y * sensivety.y * kStep, YLimit.x, YLimit.y);
        desiredRotation = Quat::euler(pitch, yaw, 0);
        currentRotation = trans.rotation();
        // Dragging blends by a fixed step, the idle and glide branches by frame time.
        rotation = Lerp(currentRotation, desiredRotation, zoomDampening * kStep);
        trans.set_rotation(rotation);
        idleTimer = 0;
        idleSmooth = 0;
        return Case::Drag;
    }
    // Counts a fixed step per call, so the wait depends on the number of calls, not on measured
    // time.
    idleTimer += kStep;
    if (idleTimer > idleWait) {
        // Grows by a share of itself plus a small constant, so the idle turn starts gently and
        // gathers pace up to 1.
        idleSmooth = std::clamp(idleSmooth + (idleSmooth + kStep) * 0.005f, 0.0f, 1.0f);
        if (idleRotation) yaw += idleSmooth * idleSpeed * 0.001f;
    }
    pitch = ClampAngle(pitch, YLimit.x, YLimit.y);
    desiredRotation = Quat::euler(pitch, yaw, 0);
    currentRotation = trans.rotation();
    rotation = Lerp(currentRotation, desiredRotation, in.smooth_dt);
    trans.set_rotation(rotation);
    return Case::Idle;
}

void CamRotation::distance_step(const StepInput& in) {
    if (GetInput)
        desiredDistance +=
            in.scroll * -kStep * static_cast<float>(zoomSpeed) * std::abs(desiredDistance);
    // Also bounds what the fine zoom changed; currentDistance then eases towards the result.
    desiredDistance = std::clamp(desiredDistance, DistanceMinMax.x, DistanceMinMax.y);
    currentDistance = lerpf(currentDistance, desiredDistance, zoomDampening * kStep);
}

void CamRotation::position_step(GameObject& trans, float smooth_dt) {
    // Without a target, position keeps its last value.
    if (targetObject)
        position = targetObject->position() -
                   (rotation * Vec3::forward() * currentDistance + targetOffset);
    if (Arrange) {
        const Vec3 p = trans.position();
        // Covers a share of the remaining gap: a smoothed delta of 0.05 closes a fifth, 0.25 or
        // more closes it all.
        trans.set_position(p + (position - p) * std::clamp(smooth_dt * 4, 0.0f, 1.0f));
        const Vec3 q = trans.position();
        auto near = [this](float a, float b) { return a > b - Optimizer && a < b + Optimizer; };
        // All three axes must lie strictly within Optimizer of the goal; the rotation is not
        // checked.
        if (near(q.x, position.x) && near(q.y, position.y) && near(q.z, position.z))
            Arrange = false;
    } else {
        trans.set_position(position);
    }
}

}  // namespace fl
