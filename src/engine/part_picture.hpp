#pragma once
// A small picture of part of a scene model, for the window to draw inside its UI object's
// rect: `subject`, shown or not, and what is shown under it, seen from `view` and framed to
// fill the rect, on a clear background. The scene sets it; headless runs keep it and draw nothing.
#include <vector>

#include "engine/behaviour.hpp"
#include "engine/handle.hpp"
#include "engine/material.hpp"
#include "engine/math.hpp"

namespace fl {

class PartPicture : public Behaviour {
  public:
    Handle<GameObject> subject;
    // Where the subject's meshes wear `replace`, the picture shows `with` instead: a rim or
    // a decal on the taxi's own wheel or body, before it is fitted.
    MaterialPtr replace;
    MaterialPtr with;
    // Drawn first on the same meshes, when set: the paint under a see-through decal.
    MaterialPtr under;
    // The camera's turn about the subject's own axes, degrees (pitch, yaw, roll).
    Vec3 view{20, -40, 0};
    // Width over height of the rect the picture fills.
    float aspect = 1;

    ~PartPicture() override;
    // The pictures that are shown, of every runtime: the window looks here rather than
    // through every object of the scene each frame.
    static const std::vector<PartPicture*>& shown();

    void on_enable() override;
    void on_disable() override;
};

}  // namespace fl
