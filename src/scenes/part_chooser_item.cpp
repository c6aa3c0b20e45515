/*
 * Fills one shop button with a car part. of() finds the button's child widgets, show() copies
 * name, price and ownership from the catalogue into them on each call, and bind() prepares the 3D
 * picture when the taxi differs from the last one shown. The materials bind() creates stay in
 * with_ and under_, so a later show() can recolour the paint under a decal without building the
 * picture again.
 */
#include "scenes/part_chooser_item.hpp"

#include <cctype>

#include "engine/mesh_renderer.hpp"
#include "engine/part_picture.hpp"
#include "engine/runtime.hpp"
#include "garage/float_text.hpp"
#include "garage/vehicle_selection.hpp"
#include "scenes/ui_builder.hpp"

namespace fl {

namespace {

using namespace ui::style;

std::string upper(std::string s) {
    for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return s;
}

// Assigns only on a difference, so repeated show() calls with the same data leave the widgets
// untouched. Both arguments must deduce the same T, hence the std::string wrapping at some calls.
template <class T>
void set(T& field, const T& value) {
    if (field != value) field = value;
}

}  // namespace

// Depth-first search that tests an object before its children. Materials are compared by pointer,
// so an equal copy does not match, and a null material finds nothing rather than a renderer
// without one.
GameObject* PartChooserItem::wearing(GameObject* o, const MaterialPtr& m) {
    if (o == nullptr || !m) return nullptr;
    if (auto* r = o->get<MeshRenderer>(); r != nullptr && r->shared_material() == m) return o;
    for (GameObject* child : o->children())
        if (GameObject* found = wearing(child, m)) return found;
    return nullptr;
}

PartChooserItem PartChooserItem::of(GameObject& button, Kind kind) {
    PartChooserItem item;
    item.kind_ = kind;
    // The unnamed pointer argument is never read; its type alone tells the lambda which component
    // to fetch.
    auto part = [&button]<class T>(const char* name, T*) -> T* {
        GameObject* o = button.find_child(name);
        return o ? o->get<T>() : nullptr;
    };
    item.picture = part("Picture", static_cast<Image*>(nullptr));
    item.part_picture = part("Picture", static_cast<PartPicture*>(nullptr));
    item.name = part("Label", static_cast<Text*>(nullptr));
    item.mark = part("Mark", static_cast<Image*>(nullptr));
    item.price = part("Price", static_cast<Text*>(nullptr));
    return item;
}

void PartChooserItem::bind(const VehicleSelection& vs, int taxi, std::size_t part) {
    // Recorded before the early return, so an item without a part picture is not bound again on
    // every show().
    taxi_ = taxi;
    if (!part_picture || !vs.carData) return;
    const auto t = static_cast<std::size_t>(taxi);
    const Car& car = vs.carData->cars[t];
    GameObject* model = t < vs.vehicles.size() ? vs.vehicles[t] : nullptr;
    // Cleared first, so a case that finds nothing leaves no picture of the previous taxi.
    part_picture->subject = nullptr;
    part_picture->replace = part_picture->with = part_picture->under = nullptr;
    switch (kind_) {
        case Kind::Paint:
            break;
        case Kind::Rim: {
            // The taxi's own wheel: the rim is drawn in the wheel material, on the tyre.
            const MaterialPtr wheel = t < vs.wheelsMats.size() ? vs.wheelsMats[t] : nullptr;
            GameObject* rim = wearing(model, wheel);
            if (rim == nullptr) break;
            // A copy, because changing the texture on the shared material would alter the taxi
            // itself.
            with_ = std::make_shared<Material>(*wheel);
            with_->main_texture = car.rims[part].rimTexture;
            // The rim's parent brings the tyre along, unless that parent is the whole model.
            part_picture->subject = rim->parent() != model ? rim->parent() : rim;
            part_picture->replace = wheel;
            part_picture->with = with_;
            break;
        }
        case Kind::Decal: {
            // The whole taxi, its body as a fitted decal shows it: the decal's texture tinted
            // white, here laid over the paint so that see-through parts show something.
            const MaterialPtr body = t < vs.carMats.size() ? vs.carMats[t] : nullptr;
            if (wearing(model, body) == nullptr) break;
            with_ = std::make_shared<Material>(*body);
            with_->color = Color::white();
            with_->main_texture = car.decals[part].texture;
            under_ = std::make_shared<Material>(*body);
            under_->main_texture.clear();
            part_picture->subject = model;
            part_picture->replace = body;
            part_picture->with = with_;
            part_picture->under = under_;
            break;
        }
        case Kind::Board: {
            const std::vector<GameObject*>* lists[] = {&vs.roofBoardsCar1, &vs.roofBoardsCar2,
                                                       &vs.roofBoardsCar3, &vs.roofBoardsCar4};
            // There are four board lists, so a fifth taxi (t = 4) or a part past the list's end
            // gets no subject.
            if (t < 4 && part < lists[t]->size()) part_picture->subject = (*lists[t])[part];
            break;
        }
    }
}

// Only the taxi index is range-checked; `part` must be valid for this kind. Since a new part alone
// does not rebind, an item should keep the same part index.
void PartChooserItem::show(const VehicleSelection& vs, int taxi, std::size_t part) {
    if (!vs.carData || taxi < 0 || static_cast<std::size_t>(taxi) >= vs.carData->cars.size())
        return;
    if (taxi != taxi_) bind(vs, taxi, part);
    const Car& c = vs.carData->cars[static_cast<std::size_t>(taxi)];
    std::string label;
    float cost = 0;
    bool owned = false;
    switch (kind_) {
        case Kind::Paint:
            label = c.colors[part].name;
            cost = c.colors[part].colorPrice;
            owned = c.colors[part].purchased;
            set(picture->color, c.colors[part].color);
            break;
        case Kind::Rim:
            label = c.rims[part].name;
            cost = c.rims[part].price;
            owned = c.rims[part].purchased;
            break;
        case Kind::Decal:
            // under_ exists only once bind() has found the body material. A colorId outside the
            // list leaves its colour as it was.
            if (under_ && c.colorId >= 0 && static_cast<std::size_t>(c.colorId) < c.colors.size())
                set(under_->color, c.colors[static_cast<std::size_t>(c.colorId)].color);
            label = c.decals[part].name;
            cost = c.decals[part].price;
            owned = c.decals[part].purchased;
            break;
        case Kind::Board:
            label = c.roofBoards[part].name;
            cost = c.roofBoards[part].price;
            owned = c.roofBoards[part].purchased;
            break;
    }
    show_label(label, cost, owned);
}

void PartChooserItem::show_label(const std::string& label, float cost, bool owned) {
    set(name->text, upper(label));
    set(price->text, owned ? std::string("OWNED") : float_text(cost));
    set(price->color, owned ? Color::rgb(40, 140, 60) : kInk);
    set(mark->sprite, std::string(owned ? "check" : "coin"));
    set(mark->color, owned ? kGreen : kYellow);
}

}  // namespace fl
