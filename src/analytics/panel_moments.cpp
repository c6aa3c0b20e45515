/*
 * Forwards enabling and disabling to optional callbacks; unset ones are skipped.
 */
#include "analytics/panel_moments.hpp"

namespace fl {

void PanelMoments::on_enable() {
    if (opened) opened();
}

void PanelMoments::on_disable() {
    if (closed) closed();
}

}  // namespace fl
