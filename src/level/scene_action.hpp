#pragma once
// One step of a level script: switch an object, start an animation, dress a figure. Targets
// name a field of the level set-up or the level controller, or a child of the player taxi, so
// the tables read like the level designer's notes.
#include <string_view>
#include <vector>

namespace fl {

class GameObject;

enum class ActionKind {
    Activate,
    Deactivate,
    PlayClip,            // legacy animation clip by name
    StartState,          // animator state by name
    EnableAnimator,      // its default state starts
    EnablePathFollower,  // the object starts along its waypoints
    CameraOn,            // the driving camera's camera component
    CameraOff,
    DressFemale,  // material k of the female / male dress lists on the figure's child 1
    DressMale,
};

struct ActionTarget {
    std::string_view field;  // empty: the player taxi
    int child = -1;          // >= 0: that child of the object named by `field`
};

struct SceneAction {
    ActionKind kind;
    ActionTarget target{};
    std::string_view name{};  // clip or state
    int material = -1;
};

// Table helpers.
namespace act {
constexpr ActionTarget ref(std::string_view field) {
    return {field, -1};
}
constexpr ActionTarget child(int index) {
    return {{}, index};
}
constexpr ActionTarget child_of(std::string_view field, int index) {
    return {field, index};
}
constexpr SceneAction on(ActionTarget t) {
    return {ActionKind::Activate, t};
}
constexpr SceneAction off(ActionTarget t) {
    return {ActionKind::Deactivate, t};
}
constexpr SceneAction clip(ActionTarget t, std::string_view name) {
    return {ActionKind::PlayClip, t, name};
}
constexpr SceneAction state(ActionTarget t, std::string_view name) {
    return {ActionKind::StartState, t, name};
}
constexpr SceneAction animator(ActionTarget t) {
    return {ActionKind::EnableAnimator, t};
}
constexpr SceneAction follower(ActionTarget t) {
    return {ActionKind::EnablePathFollower, t};
}
constexpr SceneAction camera_on() {
    return {ActionKind::CameraOn, ref("drvcam")};
}
constexpr SceneAction camera_off() {
    return {ActionKind::CameraOff, ref("drvcam")};
}
constexpr SceneAction dress_female(ActionTarget t, int k) {
    return {ActionKind::DressFemale, t, {}, k};
}
constexpr SceneAction dress_male(ActionTarget t, int k) {
    return {ActionKind::DressMale, t, {}, k};
}
// The taxi's door object starts its "Enter" state as a passenger is collected.
constexpr SceneAction enter_on_4() {
    return state(child(4), "Enter");
}
}  // namespace act

using ActionList = std::vector<SceneAction>;

// Resolves the target through the running level set-up and level controller; null (with an
// error line) when the scene lacks it.
GameObject* resolve(const ActionTarget& target);
// Carries the action out; a missing target, component or material skips it with an error.
void perform(const SceneAction& action);
void perform(const ActionList& actions);

}  // namespace fl
