#pragma once
// The promotion panel's buttons: each opens the store page of one other game of the maker.
// The addresses are the build's links, so the behaviour itself keeps nothing.
#include <cstddef>

#include "engine/behaviour.hpp"

namespace fl {

class CrossPromotion : public Behaviour {
  public:
    void game1() { open(0); }
    void game2() { open(1); }
    void game3() { open(2); }
    void game4() { open(3); }
    void game5() { open(4); }

  private:
    void open(std::size_t i);
};

}  // namespace fl
