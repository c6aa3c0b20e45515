#pragma once
// A scene file that cannot be read or a scene that cannot be written: one line naming the
// file, the object's path and the field.
#include <stdexcept>
#include <string>

namespace fl {

class SceneError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace fl
