#pragma once
namespace fl {
class SceneBuild;
// The simpler consent screen: a loading panel, then the privacy panel, then the menu.
void build_consent_scene(SceneBuild& b);
}  // namespace fl
