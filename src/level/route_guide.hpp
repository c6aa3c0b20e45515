#pragma once
// The way to the drop-off along the streets while the player drives: planned on the road
// network, planned again when the taxi leaves it, drawn as a strip on the road ahead, with a
// column of light over the target. The arrow, the HUD, the minimap and the guided bot all
// read the one route kept here.
#include <cstdint>
#include <memory>

#include "engine/behaviour.hpp"
#include "engine/handle.hpp"
#include "engine/math.hpp"
#include "engine/mesh.hpp"
#include "roads/route.hpp"

namespace fl {

class GameObject;
class RoadNetwork;

class RouteGuide : public Behaviour {
  public:
    // The guide of the running gameplay scene (null without one).
    static RouteGuide* instance;

    std::shared_ptr<const RoadNetwork> roads;
    GameObject* strip = nullptr;   // custom mesh drawn on the road; built here
    GameObject* beacon = nullptr;  // placed over the target
    float strip_ahead = 140.0f;    // metres of route drawn in front of the taxi
    float strip_width = 1.1f;
    float off_route = 3.5f;  // a lane's width off the route: plan again

    ~RouteGuide() override;
    void awake() override;
    void late_update() override;

    // Guidance is shown: the player drives and a drop-off zone is open.
    bool active() const { return active_; }
    const Route& route() const { return route_; }
    // Metres driven along the current route, and left to its end.
    float progress() const { return progress_; }
    float remaining() const { return route_.found() ? route_.length() - progress_ : 0.0f; }
    Vec3 target() const { return target_; }
    // Grows with every plan, so a follower knows when to take the new route.
    std::uint64_t plans() const { return plans_; }
    // The point `ahead` metres further down the route.
    Vec3 ahead(float metres) const;

  private:
    void plan(const Vec3& from, const Vec3& heading);
    void rebuild_strip();

    Handle<GameObject> zone_;
    Route route_;
    Vec3 target_;
    float progress_ = 0.0f;
    float drawn_from_ = -1e9f;
    std::uint64_t plans_ = 0;
    bool active_ = false;
    MeshPtr mesh_;
};

}  // namespace fl
