/*
 * Replaces a button's text once, on awake, with a title from the links file. A missing entry, an
 * empty title or an object without Text leaves the authored text standing.
 */
#include "scenes/promotion_title.hpp"

#include "engine/game_object.hpp"
#include "engine/runtime.hpp"
#include "engine/text.hpp"
#include "frontend/links.hpp"

namespace fl {

void PromotionTitle::awake() {
    const Links& links = Links::build(runtime().log());
    const Links::Game* game = nullptr;
    if (menu_button) {
        game = &links.menu_promotion(promotion);
    } else if (promotion >= 0 && static_cast<std::size_t>(promotion) < links.promotions.size()) {
        game = &links.promotions[static_cast<std::size_t>(promotion)];
    }
    auto* text = object().get<Text>();
    if (game == nullptr || game->title.empty() || text == nullptr) return;
    text->text = game->title;
}

}  // namespace fl
