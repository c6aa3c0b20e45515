#pragma once
// A plain ad request: the house network serves no keywords, extras or targeting.
namespace fl {

struct AdRequest {
    class Builder {
      public:
        AdRequest build() const { return {}; }
    };
};

}  // namespace fl
