#pragma once
// What went wrong with a load, a show or a consent call, with a text form for logs.
#include <string>

namespace fl {

enum class AdErrorCode {
    Internal = 0,
    InvalidRequest = 1,
    NetworkError = 2,
    NoFill = 3,
    TimedOut = 4,
    AlreadyUsed = 5,
    NotReady = 6,
    AnotherAdShowing = 7,
};

class AdError {
  public:
    AdError() = default;
    AdError(AdErrorCode code, std::string message) : code_(code), message_(std::move(message)) {}

    AdErrorCode code() const { return code_; }
    const std::string& message() const { return message_; }
    const std::string& domain() const { return domain_; }
    // "Code: 3, Message: No fill, Domain: fareline.house"
    std::string to_string() const;

  private:
    AdErrorCode code_ = AdErrorCode::Internal;
    std::string message_;
    std::string domain_ = "fareline.house";
};

}  // namespace fl
