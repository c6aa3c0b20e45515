#pragma once

namespace fl {

enum class GenderType { male = 0, female = 1 };

}  // namespace fl
