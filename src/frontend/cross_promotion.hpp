#pragma once
// The promotion panel's buttons: each opens the store page of one other game of the maker.
#include <array>
#include <string>

#include "engine/behaviour.hpp"

namespace fl {

class CrossPromotion : public Behaviour {
  public:
    // The five promoted games' store pages, from the build's links.
    std::array<std::string, 5> games;

    void game1() { open(0); }
    void game2() { open(1); }
    void game3() { open(2); }
    void game4() { open(3); }
    void game5() { open(4); }

  private:
    void open(std::size_t i);
};

}  // namespace fl
