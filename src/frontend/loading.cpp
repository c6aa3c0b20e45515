/*
 * Shows a loading panel, swaps it for the privacy panel after a delay, and loads the menu on
 * acceptance.
 */
#include "frontend/loading.hpp"

#include "engine/runtime.hpp"
#include "engine/scene_manager.hpp"
#include "frontend/missing_reference.hpp"

namespace fl {

void Loading::start() {
    try {
        show(loadingpanel, "loadingpanel");
    } catch (const MissingReference& e) {
        runtime().log().error(std::string("Loading: ") + e.what());
        // Without the loading panel the timer is not set, so the privacy panel does not follow.
        return;
    }
    invoke("loadingggg", 3, [this] { loadingggg(); });
}

void Loading::loadingggg() {
    try {
        // Shown before the other is hidden: if this panel is missing, the loading panel stays up.
        show(privacypanel, "privacypanel");
        hide(loadingpanel, "loadingpanel");
    } catch (const MissingReference& e) {
        runtime().log().error(std::string("Loading: ") + e.what());
    }
}

void Loading::accept() {
    runtime().scenes().load("mainmenu");
    try {
        hide(privacypanel, "privacypanel");
    } catch (const MissingReference& e) {
        runtime().log().error(std::string("Loading: ") + e.what());
    }
}

void Loading::terms() {
    if (!terms_url.empty()) runtime().app().open_url(terms_url);
}

}  // namespace fl
