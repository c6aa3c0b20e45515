#pragma once
// The scenes of the build, in build order, and the autoplay bot that drives them.
namespace fl {

class SceneManager;
class Runtime;

void register_game_scenes(SceneManager& scenes);

// The bot plays as a player would; it quits the runtime when its run is over. False when
// no bot plays the scene the run starts in. With `watch_ads` the bots take every rewarded
// offer they meet. A guided bot drives by the route guidance alone.
bool install_autoplay(Runtime& rt, bool watch_ads = false, bool guided = false);
// Exit status of a run that ended: 0 when the bot reached its goal.
int autoplay_exit_code(Runtime& rt);

}  // namespace fl
