#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/behaviour.hpp"
#include "state/car_data.hpp"
#include "state/save_data.hpp"

namespace fl {

// The save manager: keeps the catalogue's purchase and fitting state in "Fareline.dat" in the
// data folder. One lives for the whole run; a later copy removes its own object.
class SaveLoad : public Behaviour {
  public:
    static inline SaveLoad* instance = nullptr;

    static constexpr const char* kFileName = "/Fareline.dat";
    // A real save is about a kilobyte; anything this big is not one of ours.
    static constexpr std::size_t kMaxFileBytes = 1 << 20;

    std::shared_ptr<CarData> carData;  // wired in the scene

    // Runs after the new file is written and synced, before it replaces the old one.
    std::function<void()> before_replace;

    ~SaveLoad() override;

    void awake() override;
    void start() override;

    void Save();
    void Load();
    void Delete();
    void ResetDataToDefault();

    std::string file_path() const;

  private:
    bool Write();

    SaveData scratch_;  // decoding target, kept so repeated loads reuse its arrays
};

}  // namespace fl
