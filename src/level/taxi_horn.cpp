/*
 * Plays and counts a honk, from the key or a direct call to honk(), provided a route guide exists
 * and is active.
 */
#include "level/taxi_horn.hpp"

#include "engine/audio_source.hpp"
#include "engine/input.hpp"
#include "engine/runtime.hpp"
#include "level/route_guide.hpp"

namespace fl {

void TaxiHorn::honk() {
    const RouteGuide* guide = RouteGuide::instance;
    if (!guide || !guide->active()) return;
    ++honks_;
    if (sound) sound->play();
}

void TaxiHorn::update() {
    if (runtime().input().key_down(Key::H)) honk();
}

}  // namespace fl
