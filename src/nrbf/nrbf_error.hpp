#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace fl {

// A stream that is not a well-formed NRBF serialization we can decode. The message names the
// problem and the byte offset where it was found.
class NrbfError : public std::runtime_error {
  public:
    NrbfError(const std::string& problem, std::size_t offset)
        : std::runtime_error(problem + " at byte " + std::to_string(offset)), offset_(offset) {}
    explicit NrbfError(const std::string& problem) : std::runtime_error(problem), offset_(0) {}

    std::size_t offset() const { return offset_; }

  private:
    std::size_t offset_;
};

}  // namespace fl
