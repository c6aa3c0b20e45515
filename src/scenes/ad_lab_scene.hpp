#pragma once

namespace fl {

class SceneBuild;

// The developer scene "AdLab": a button for each ad format and the consent form.
void build_ad_lab_scene(SceneBuild& b);

}  // namespace fl
