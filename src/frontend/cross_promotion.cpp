#include "frontend/cross_promotion.hpp"

#include "engine/runtime.hpp"

namespace fl {

void CrossPromotion::open(std::size_t i) {
    if (games[i].empty()) {
        runtime().log().warning("CrossPromotion: this build has no address for game " +
                                std::to_string(i + 1));
        return;
    }
    runtime().app().open_url(games[i]);
}

}  // namespace fl
