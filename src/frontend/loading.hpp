#pragma once
// The simpler consent screen: a loading panel for three seconds, then the privacy panel,
// on every visit; accepting opens the menu at once.
#include <string>

#include "engine/behaviour.hpp"

namespace fl {

class Loading : public Behaviour {
  public:
    GameObject* loadingpanel = nullptr;
    GameObject* privacypanel = nullptr;
    // The maker's privacy page (the build's links); empty opens nothing.
    std::string terms_url;

    void start() override;
    void loadingggg();
    void accept();
    void terms();
};

}  // namespace fl
