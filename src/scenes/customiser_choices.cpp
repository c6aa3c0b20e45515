/*
 * Keeps a list of part choices for a garage panel and refreshes their pictures, prices and
 * ownership marks from the garage, the saved preferences and the active car. The public add looks
 * up a button's parts and refuses it when a needed one is absent, which lets update use them
 * unchecked; named turns the list back into the form add takes. Each update rewrites the labels,
 * but the pictured models are bound again only when the active car changes.
 */
#include "scenes/customiser_choices.hpp"

#include "engine/game_object.hpp"
#include "engine/image.hpp"
#include "engine/mesh_renderer.hpp"
#include "engine/part_picture.hpp"
#include "engine/runtime.hpp"
#include "engine/text.hpp"
#include "frontend/mainmenu.hpp"
#include "garage/carcustems.hpp"
#include "state/pref_keys.hpp"

namespace fl {

namespace {

template <std::size_t N>
float price_of(const std::array<std::int32_t, N>& table, std::int32_t i) {
    // An index outside the table costs 0 instead of reading past it: with N = 5, both 5 and -1
    // give 0.
    return i >= 0 && static_cast<std::size_t>(i) < N ? static_cast<float>(table[i]) : 0.0f;
}

}  // namespace

void CustomiserChoices::add(PartChooserItem item, PartChooserItem::Kind kind, std::int32_t index,
                            std::string name) {
    choices_.push_back({item, kind, index, std::move(name), nullptr});
}

std::vector<CustomiserChoices::Named> CustomiserChoices::named() const {
    std::vector<Named> out;
    for (const Choice& c : choices_) {
        GameObject* button = c.item.name ? c.item.name->object().parent() : nullptr;
        // Only parts a file can find again by their names under the button.
        auto is = [button](const Behaviour* part, const char* name) {
            // The lookup must give back this very object, so a part whose name finds a different
            // child doesn't count.
            return part && button && button->find_child(name) == &part->object();
        };
        if (!is(c.item.picture, "Picture") || !is(c.item.name, "Label") ||
            !is(c.item.mark, "Mark") || !is(c.item.price, "Price") ||
            (c.item.part_picture && !is(c.item.part_picture, "Picture")))
            button = nullptr;
        // A choice that fails the check stays in the result with a null button, so the result
        // matches choices_ in length and order; add refuses such an entry.
        out.push_back({button, c.kind, c.index, c.name});
    }
    return out;
}

bool CustomiserChoices::add(const Named& n) {
    if (n.button == nullptr) return false;
    const PartChooserItem item = PartChooserItem::of(*n.button, n.kind);
    if (!item.picture || !item.name || !item.mark || !item.price) return false;
    add(item, n.kind, n.index, n.name);
    return true;
}

void CustomiserChoices::bind(Choice& c, std::int32_t car) {
    PartPicture* p = c.item.part_picture;
    if (p == nullptr) return;
    // Cleared ahead of the early exits, so a choice the new car can't show doesn't keep the last
    // car's model.
    p->subject = nullptr;
    p->replace = p->with = p->under = nullptr;
    const carcustems& g = *garage;
    // A negative car becomes a huge unsigned number and fails the bounds check below, leaving the
    // picture without a subject.
    const auto at = static_cast<std::size_t>(car);
    GameObject* model = at < g.Cars.size() ? g.Cars[at] : nullptr;
    if (model == nullptr) return;
    switch (c.kind) {
        case PartChooserItem::Kind::Paint:
            break;
        case PartChooserItem::Kind::Rim: {
            GameObject* wheel = PartChooserItem::wearing(model, g.wheelsTexture);
            const auto i = static_cast<std::size_t>(c.index);
            if (wheel == nullptr || i >= g._wheelstextures.size()) break;
            // A copy for each choice, since setting the texture on the shared wheel material would
            // change everything else that wears it.
            c.with = std::make_shared<Material>(*g.wheelsTexture);
            c.with->main_texture = g._wheelstextures[i];
            // The rim is drawn in the wheel material, on its tyre: the picture shows both.
            p->subject = wheel->parent() != model ? wheel->parent() : wheel;
            p->replace = g.wheelsTexture;
            p->with = c.with;
            break;
        }
        case PartChooserItem::Kind::Decal: {
            // The whole car, its body in what a choice puts on it: the decal's texture and colour.
            const MaterialPtr body = at < g.carMaterials.size() ? g.carMaterials[at] : nullptr;
            // The cars' decals share one table: with a base of 10, index 2 is texture 12, while
            // update looks up its purchase as 13.
            const auto d = static_cast<std::size_t>(carcustems::decal_base(car) + c.index);
            if (PartChooserItem::wearing(model, body) == nullptr || d >= g.DecalTextures.size())
                break;
            p->subject = model;
            p->replace = body;
            p->with = g.DecalTextures[d];
            break;
        }
        case PartChooserItem::Kind::Board:
            if (static_cast<std::size_t>(c.index) < model->child_count())
                p->subject = model->child(static_cast<std::size_t>(c.index));
            break;
    }
}

void CustomiserChoices::update() {
    // Leaves before car_ is stored, so the first binding still happens once a garage is set.
    if (garage == nullptr) return;
    const std::int32_t car = mainmenu::ActiveCar;
    const bool rebind = car != car_;
    car_ = car;
    auto& prefs = runtime().prefs();
    const auto bought = [&](const std::string& key) { return prefs.get_int(key) == keys::kBought; };
    for (Choice& c : choices_) {
        if (rebind) bind(c, car);
        const std::int32_t x = c.index;
        switch (c.kind) {
            case PartChooserItem::Kind::Paint: {
                const auto i = static_cast<std::size_t>(x);
                if (i < garage->colorsMaterial.size())
                    c.item.picture->color = garage->colorsMaterial[i]->color;
                // Paint 0 counts as owned without a purchase. Saved keys number parts from 1, so
                // index 2 is looked up as 3.
                c.item.show_label(c.name, price_of(carcustems::colorPrices, x),
                                  x == 0 || bought(keys::mterial_key(car, x + 1)));
                break;
            }
            case PartChooserItem::Kind::Rim:
                c.item.show_label(c.name, price_of(carcustems::wheelPrices, x),
                                  bought(keys::texture_key(car, x + 1)));
                break;
            case PartChooserItem::Kind::Decal:
                c.item.show_label(
                    c.name, price_of(carcustems::decalPrices, x),
                    bought(keys::decals_key(car, carcustems::decal_base(car) + x + 1)));
                break;
            case PartChooserItem::Kind::Board:
                c.item.show_label(c.name, price_of(carcustems::signPrices, x),
                                  bought(keys::sign_key(car, x + 1)));
                break;
        }
    }
}

}  // namespace fl
