#pragma once
// A drag area that turns an orbit camera: a press that starts on it lets the camera follow
// the pointer until the release.
#include "camera/my_camera.hpp"
#include "engine/drag_area.hpp"
#include "engine/handle.hpp"

namespace fl {

class CameraDragArea : public DragArea {
  public:
    // By handle: the area's last release may come while the camera is already gone.
    Handle<MyCamera> camera;

    void awake() override {
        on_drag = [this](bool on) {
            if (MyCamera* c = camera.get()) c->SetCanDrag(on);
        };
    }
};

}  // namespace fl
