/*
 * Carries out small changes on scene objects for the level scripts, each one behind a check of
 * what it needs. Most operations end in a bool, or null from child(), so a caller may branch on
 * the result or just go on. Faults reach error(), which writes to the log pointer last given to
 * set_log().
 */
#include "level/scene_ops.hpp"

#include <string>

#include "engine/animation.hpp"
#include "engine/animator.hpp"
#include "engine/camera.hpp"
#include "engine/game_object.hpp"
#include "engine/log.hpp"
#include "engine/mesh_renderer.hpp"

namespace fl::scene_ops {

namespace {
// Not owned. While it is null, error() drops its message, so set_log() has to come first for
// faults to be seen.
Log* g_log = nullptr;

// Returns a new string, so calls can be nested: the inner result lives until the end of the full
// expression that uses it.
std::string text(std::string_view a, std::string_view b) {
    std::string s(a);
    s += b;
    return s;
}
}  // namespace

Log* log() {
    return g_log;
}
void set_log(Log* l) {
    g_log = l;
}
void error(std::string_view what) {
    if (g_log) g_log->error(text("level: ", what));
}

bool set_active(GameObject* o, bool on, std::string_view what) {
    if (!o) {
        error(text("missing scene object ", what));
        return false;
    }
    o->set_active(on);
    return true;
}

GameObject* child(GameObject* o, int index, std::string_view what) {
    if (!o) {
        error(text("missing scene object ", what));
        return nullptr;
    }
    // A negative index is stopped before the cast, which would turn -1 into a huge unsigned
    // number.
    GameObject* c = index >= 0 ? o->child(static_cast<std::size_t>(index)) : nullptr;
    if (!c) error(text(what, text(" has no child ", std::to_string(index))));
    return c;
}

bool camera_enabled(GameObject* o, bool on, std::string_view what) {
    // A null object and one without a camera both leave `cam` null, so they share one message.
    Camera* cam = o ? o->get<Camera>() : nullptr;
    if (!cam) {
        error(text("no camera on ", what));
        return false;
    }
    cam->set_enabled(on);
    return true;
}

bool play_clip(GameObject* o, std::string_view clip, std::string_view what) {
    Animation* a = o ? o->get<Animation>() : nullptr;
    if (!a) {
        error(text("no animation on ", what));
        return false;
    }
    if (!a->play(std::string(clip))) {
        error(text(what, text(" has no clip ", clip)));
        return false;
    }
    return true;
}

bool play_state(GameObject* o, std::string_view state, std::string_view what) {
    Animator* a = o ? o->get<Animator>() : nullptr;
    if (!a) {
        error(text("no animator on ", what));
        return false;
    }
    if (!a->play(std::string(state))) {
        error(text(what, text(" has no state ", state)));
        return false;
    }
    return true;
}

bool enable_animator(GameObject* o, std::string_view what) {
    Animator* a = o ? o->get<Animator>() : nullptr;
    if (!a) {
        error(text("no animator on ", what));
        return false;
    }
    a->set_enabled(true);
    return true;
}

bool dress(GameObject* figure, const std::vector<MaterialPtr>& list, int index,
           std::string_view what) {
    // child() has already logged a null figure or a missing child, so the return below adds no
    // second line.
    GameObject* body = child(figure, 1, what);
    if (!body) return false;
    auto* r = body->get<MeshRenderer>();
    if (!r) {
        error(text("no renderer on the body of ", what));
        return false;
    }
    // The bounds come before the element is read: with a list of 3, indices -1 and 3 stop here,
    // and so does 2 when its entry is null.
    if (index < 0 || static_cast<std::size_t>(index) >= list.size() || !list[index]) {
        error(text("no dress material ", text(std::to_string(index), text(" for ", what))));
        return false;
    }
    r->set_shared_material(list[static_cast<std::size_t>(index)]);
    return true;
}

}  // namespace fl::scene_ops
