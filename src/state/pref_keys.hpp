#pragma once

// Every key the game keeps in the preference store, in one place. Composite keys append
// decimal integers to a fixed prefix with no separator ("Mterial" + 1 + 3 is "Mterial13").

#include <string>
#include <string_view>

namespace fl::keys {

// Integers unless noted; an absent key reads 0 (or "" for the string).
inline constexpr std::string_view kTotalCash = "TotalCash";
inline constexpr std::string_view kLevelNumber = "levelNumber";  // 1..10, 0 before any choice
inline constexpr std::string_view kLevelPlayed = "LevelPlayed";
inline constexpr std::string_view kSound = "Sound";              // 0 music on, 1 off
inline constexpr std::string_view kMyControl = "MyControl";      // 0 wheel, 1 buttons, 2 tilt
inline constexpr std::string_view kGameStarter = "GameStarter";  // string: "true" after consent
inline constexpr std::string_view kRemoveAds = "RemoveAds";      // 1 = no banners/interstitials
inline constexpr std::string_view kScore = "score";
inline constexpr std::string_view kCurrentPlayer = "CurrentPlayer";
inline constexpr std::string_view kCars = "Cars";  // never written
inline constexpr std::string_view kSelectMode = "selectmode";
inline constexpr std::string_view kSelectedLevel = "selectedlevel";
inline constexpr std::string_view kSelectedLevel2 = "selectedlevel2";
inline constexpr std::string_view kSelectedLevel3 = "selectedlevel3";
inline constexpr std::string_view kCurrentMaterial = "CurrentMaterial";
inline constexpr std::string_view kCurrentSign = "Currentsing_";
// Ours, beside the control scheme: 1 = the driving screen mirrored for the left hand.
inline constexpr std::string_view kLeftHanded = "LeftHanded";

// The value "GameStarter" holds once the player has accepted the privacy screen.
inline constexpr std::string_view kGameStarterAccepted = "true";
// Purchase keys count as bought only when they hold exactly this.
inline constexpr int kBought = 1;

namespace detail {
inline std::string join(std::string_view prefix, int a) {
    std::string key(prefix);
    key += std::to_string(a);
    return key;
}
inline std::string join(std::string_view prefix, int a, int b) {
    std::string key = join(prefix, a);
    key += std::to_string(b);
    return key;
}
}  // namespace detail

// n = taxi index + 1: 1 when bought in the main-menu chooser.
inline std::string player_key(int n) {
    return detail::join("Player", n);
}
// Paint colour last chosen for car c in the customiser.
inline std::string current_material_key(int c) {
    return detail::join("CurrentMaterial_", c);
}
// n = colour index + 1: 1 when that colour is bought for car c.
inline std::string mterial_key(int c, int n) {
    return detail::join("Mterial", c, n);
}
// n = wheel texture index + 1: 1 when bought for car c.
inline std::string texture_key(int c, int n) {
    return detail::join("Texture", c, n);
}
// n = decal index + 1, the decal index counting across all cars.
inline std::string decals_key(int c, int n) {
    return detail::join("Decals", c, n);
}
// n = roof sign index + 1: 1 when bought for car c.
inline std::string sign_key(int c, int n) {
    return detail::join("Sign", c, n);
}
// The one-number form: never written, so it always reads 0.
inline std::string sign_key(int i) {
    return detail::join("Sign", i);
}

}  // namespace fl::keys
