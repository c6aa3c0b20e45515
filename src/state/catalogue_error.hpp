#pragma once

#include <stdexcept>
#include <string>

namespace fl {

// The authored catalogue cannot be used; the message names the file and the problem.
class CatalogueError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace fl
