/*
 * Opens a promotion link by its index, which counts from 0 while the warning counts games from 1;
 * an empty address only logs.
 */
#include "frontend/cross_promotion.hpp"

#include <string>

#include "engine/runtime.hpp"
#include "frontend/links.hpp"

namespace fl {

void CrossPromotion::open(std::size_t i) {
    const std::string& url = Links::build(runtime().log()).promotions.at(i).url;
    if (url.empty()) {
        runtime().log().warning("CrossPromotion: this build has no address for game " +
                                std::to_string(i + 1));
        return;
    }
    runtime().app().open_url(url);
}

}  // namespace fl
