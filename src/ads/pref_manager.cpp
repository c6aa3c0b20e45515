#include "ads/pref_manager.hpp"

#include <string>

#include "ads/ads_manager.hpp"
#include "engine/preference_store.hpp"
#include "engine/runtime.hpp"
#include "state/pref_keys.hpp"

namespace fl {

PrefManager* PrefManager::_instance = nullptr;

PrefManager* PrefManager::Instance(Runtime& rt) {
    if (!_instance) _instance = rt.find_component<PrefManager>();
    return _instance;
}

void PrefManager::awake() {
    if (!_instance) {
        _instance = this;
    } else if (_instance != this) {
        runtime().destroy(&object());
    }
}

void PrefManager::on_disable() {
    if (_instance == this) _instance = nullptr;
}

void PrefManager::RemoveAds() {
    runtime().prefs().set_int(std::string(keys::kRemoveAds), 1);
    // The player paid for no ads: the ones on screen go now, not at the next request.
    if (AdsManager::Instance) AdsManager::Instance->RemoveAllAds();
}

}  // namespace fl
