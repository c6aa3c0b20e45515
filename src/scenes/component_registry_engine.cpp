// The engine's own components in scene files.
#include "engine/animation.hpp"
#include "engine/animator.hpp"
#include "engine/audio_source.hpp"
#include "engine/box_collider.hpp"
#include "engine/button.hpp"
#include "engine/camera.hpp"
#include "engine/canvas.hpp"
#include "engine/capsule_collider.hpp"
#include "engine/image.hpp"
#include "engine/light.hpp"
#include "engine/mesh_collider.hpp"
#include "engine/mesh_renderer.hpp"
#include "engine/modal_panel.hpp"
#include "engine/part_picture.hpp"
#include "engine/rect_transform.hpp"
#include "engine/rigid_body.hpp"
#include "engine/slider.hpp"
#include "engine/sphere_collider.hpp"
#include "engine/text.hpp"
#include "scenes/game_registry.hpp"

namespace fl {

namespace {
// A name's place in the list is its only tie to an enumerator, so this order has to follow
// TextAnchor: row by row from the top, left to right within a row.
constexpr const char* kAnchors[] = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                    "MiddleLeft", "MiddleCenter", "MiddleRight",
                                    "LowerLeft",  "LowerCenter",  "LowerRight"};
constexpr const char* kRenderModes[] = {"ScreenSpaceOverlay", "ScreenSpaceCamera"};
constexpr const char* kScaleModes[] = {"ConstantPixelSize", "ScaleWithScreenSize"};
}  // namespace

// These must be declared before register_engine_components uses the enums as fields, and in fl
// itself, since a specialisation cannot live in the unnamed namespace when its template does not.
template <>
struct EnumNames<TextAnchor> : NamesOf<kAnchors> {};
template <>
struct EnumNames<CanvasRenderMode> : NamesOf<kRenderModes> {};
template <>
struct EnumNames<ScaleMode> : NamesOf<kScaleModes> {};

namespace {

// A button's presses: each names the object whose component has the handler.
ComponentRegistry::Field on_click_field() {
    // A press holds a callable, which cannot be written as text, so the file keeps a path and a
    // handler name and the reader makes the callable again from them. The casts to Button hold
    // because only Button's registration uses this field.
    return {"on_click",
            [](const Behaviour& b, SceneWriteContext& c) {
                SceneJson out = SceneJson::array();
                // A press that knows its object writes a reference to it. One without an object
                // has only its name, and handler_target has to supply the target from that. A
                // button with no presses gives an empty list, not null.
                for (const auto& h : static_cast<const Button&>(b).on_click)
                    out.push_back({{"target", h.target ? c.object_ref(h.target.get())
                                                       : c.handler_target(h.name)},
                                   {"handler", h.name}});
                return out;
            },
            [](Behaviour& b, const SceneJson& j, SceneReadContext& c) {
                if (!j.is_array()) throw FieldError("expected a list of {target, handler}");
                // Filled aside and moved in at the end, so an entry that throws halfway leaves the
                // button's earlier presses as they were. An empty list in the file replaces them
                // with none.
                std::vector<Button::Handler> list;
                for (const auto& e : j) {
                    // The size test refuses extra keys, so a misspelt one is reported and not
                    // silently dropped. The contains tests come first so that e["handler"] is not
                    // asked for a key that is absent.
                    if (!e.is_object() || e.size() != 2 || !e.contains("target") ||
                        !e.contains("handler") || !e["handler"].is_string())
                        throw FieldError("a press is {\"target\": path, \"handler\": name}");
                    const std::string name = e["handler"].get<std::string>();
                    // The three parts are the name, the callable that the press runs and the
                    // target object. The object is kept so that the writer above can refer to the
                    // same target later; the name goes back to the file as it came.
                    list.push_back({name, c.call(e["target"], name), c.object(e["target"])});
                }
                static_cast<Button&>(b).on_click = std::move(list);
            }};
}

}  // namespace

// Each string is the key in a scene file and each member pointer supplies the value's type.
// Renaming a member only means changing its pointer, but renaming a string cuts off files that use
// the old key. A member without a line here is not registered, so a new setting needs one of its
// own.
void register_engine_components(ComponentRegistry& r) {
    r.add<Camera>("Camera")
        .field("depth", &Camera::depth)
        .field("field_of_view", &Camera::field_of_view)
        .field("near_clip", &Camera::near_clip)
        .field("far_clip", &Camera::far_clip)
        .field("clear_color_buffer", &Camera::clear_color_buffer)
        .field("background", &Camera::background);
    r.add<Light>("Light")
        .field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("ambient", &Light::ambient)
        .field("shadows", &Light::shadows)
        .field("fog_density", &Light::fog_density)
        .field("fog_color", &Light::fog_color)
        .field("sky", &Light::sky)
        .field("zenith", &Light::zenith);
    r.add<RectTransform>("RectTransform")
        .field("anchor_min", &RectTransform::anchor_min)
        .field("anchor_max", &RectTransform::anchor_max)
        .field("pivot", &RectTransform::pivot)
        .field("anchored_position", &RectTransform::anchored_position)
        .field("size_delta", &RectTransform::size_delta);
    // render_mode and scale_mode go by the name lists at the top, so a file holds words such as
    // ScaleWithScreenSize.
    r.add<Canvas>("Canvas")
        .field("render_mode", &Canvas::render_mode)
        .field("world_camera", &Canvas::world_camera)
        .field("sorting_order", &Canvas::sorting_order)
        .field("scale_mode", &Canvas::scale_mode)
        .field("reference_resolution", &Canvas::reference_resolution)
        .field("match_width_or_height", &Canvas::match_width_or_height);
    r.add<Image>("Image")
        .field("color", &Image::color)
        .field("raycast_target", &Image::raycast_target)
        .field("sprite", &Image::sprite)
        .field("fill_amount", &Image::fill_amount)
        .field("corner_radius", &Image::corner_radius);
    r.add<Text>("Text")
        .field("color", &Text::color)
        .field("raycast_target", &Text::raycast_target)
        .field("text", &Text::text)
        .field("font_size", &Text::font_size)
        .field("alignment", &Text::alignment)
        .field("best_fit", &Text::best_fit)
        .field("best_fit_min", &Text::best_fit_min)
        .field("bold", &Text::bold)
        .field("keep_whole", &Text::keep_whole);
    // The colours and interactable are plain values; the presses need the custom field because
    // they refer to other objects in the scene.
    r.add<Button>("Button")
        .field("interactable", &Button::interactable)
        .field("normal_color", &Button::normal_color)
        .field("pressed_color", &Button::pressed_color)
        .field("disabled_color", &Button::disabled_color)
        .custom(on_click_field());
    // The value is reached through value() and set_value(), so a loaded value takes the same path
    // as one set by code. It is listed after min_value and max_value, the range it belongs to.
    r.add<Slider>("Slider")
        .field("min_value", &Slider::min_value)
        .field("max_value", &Slider::max_value)
        .field("interactable", &Slider::interactable)
        .property<float>(
            "value", [](const Slider& s) { return s.value(); },
            [](Slider& s, float v) { s.set_value(v); });
    r.add<MeshRenderer>("MeshRenderer")
        .field("mesh", &MeshRenderer::mesh)
        .field("materials", &MeshRenderer::materials)
        .field("skinned", &MeshRenderer::skinned)
        .field("cast_shadows", &MeshRenderer::cast_shadows)
        .field("batch_static", &MeshRenderer::batch_static);
    r.add<AudioSource>("AudioSource")
        .field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .field("loop", &AudioSource::loop)
        .field("play_on_awake", &AudioSource::play_on_awake)
        .field("mute", &AudioSource::mute);
    r.add<BoxCollider>("BoxCollider")
        .field("is_trigger", &BoxCollider::is_trigger)
        .field("center", &BoxCollider::center)
        .field("size", &BoxCollider::size);
    r.add<SphereCollider>("SphereCollider")
        .field("is_trigger", &SphereCollider::is_trigger)
        .field("center", &SphereCollider::center)
        .field("radius", &SphereCollider::radius);
    r.add<CapsuleCollider>("CapsuleCollider")
        .field("is_trigger", &CapsuleCollider::is_trigger)
        .field("center", &CapsuleCollider::center)
        .field("radius", &CapsuleCollider::radius)
        .field("height", &CapsuleCollider::height);
    // indices refer to entries of positions, so the two lists have to be edited together: removing
    // a position shifts every index above it.
    r.add<MeshCollider>("MeshCollider")
        .field("is_trigger", &MeshCollider::is_trigger)
        .field("center", &MeshCollider::center)
        .field("positions", &MeshCollider::positions)
        .field("indices", &MeshCollider::indices);
    // is_kinematic goes through its getter and setter, not a member pointer, so loading a body
    // runs whatever set_kinematic does beyond storing the flag.
    r.add<RigidBody>("RigidBody")
        .field("mass", &RigidBody::mass)
        .field("use_gravity", &RigidBody::use_gravity)
        .field("linear_damping", &RigidBody::linear_damping)
        .field("angular_damping", &RigidBody::angular_damping)
        .property<bool>(
            "is_kinematic", [](const RigidBody& b) { return b.is_kinematic(); },
            [](RigidBody& b, bool on) { b.set_kinematic(on); });
    r.add<Animation>("Animation")
        .field("clips", &Animation::clips)
        .field("default_clip", &Animation::default_clip)
        .field("play_automatically", &Animation::play_automatically);
    // entry_state is the name of one of the states, as in the taxi's meter with its "Run", so
    // renaming a state means changing both.
    r.add<Animator>("Animator")
        .field("states", &Animator::states)
        .field("entry_state", &Animator::entry_state);
    r.add<ModalPanel>("ModalPanel").field("dim", &ModalPanel::dim);
    r.add<PartPicture>("PartPicture")
        .field("subject", &PartPicture::subject)
        .field("replace", &PartPicture::replace)
        .field("with", &PartPicture::with)
        .field("under", &PartPicture::under)
        .field("view", &PartPicture::view)
        .field("aspect", &PartPicture::aspect);
}

}  // namespace fl
