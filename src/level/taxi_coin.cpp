/*
 * Turns contact with an object tagged "Coin" into points, added both to the stored score and to a
 * running count. The trigger handler only passes the object on to collect(), which also starts the
 * effect and schedules its end.
 */
#include "level/taxi_coin.hpp"

#include <string>

#include "engine/audio_source.hpp"
#include "engine/collider.hpp"
#include "engine/game_object.hpp"
#include "engine/runtime.hpp"
#include "level/scene_ops.hpp"
#include "state/pref_keys.hpp"
#include "state/stored_sum.hpp"

namespace fl {

int TaxiCoin::count = 0;

void TaxiCoin::on_trigger_enter(Collider& other) {
    collect(other.object());
}

void TaxiCoin::collect(GameObject& other) {
    if (other.tag != "Coin") return;
    auto& rt = runtime();
    scene_ops::set_log(&rt.log());
    scene_ops::set_active(Particles, true, "Particles");
    rt.destroy(&other);
    if (collectsound) collectsound->play();
    add_to_stored(rt.prefs(), std::string(keys::kScore), kCoinPoints);
    rt.log().info(collectsound ? collectsound->object().name + " (AudioSource)" : "null");
    // Static, so the total is shared by every instance and outlives each of them.
    count = saturating_add(count, kCoinPoints);
    invoke("ParticlesOFF", 1.0, [this] { ParticlesOFF(); });
}

void TaxiCoin::ParticlesOFF() {
    scene_ops::set_active(Particles, false, "Particles");
}

void TaxiCoin::on_disable() {
    // The scheduled callback captures `this`, so it must not stay queued after the component is
    // disabled.
    cancel_invoke();
}

}  // namespace fl
