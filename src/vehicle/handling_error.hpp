#pragma once

#include <stdexcept>

namespace fl {

// The authored handling table cannot be used; the message names the file, the taxi and the
// field.
class HandlingError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace fl
