// AdNetworkAttribution: the platform's ad-network attribution (the install's
// postback conversion value) as a recording stand-in. Each update is written
// down and answered at once: with `nextFailure` when a test set one (it is
// used once), else as a success. Nothing leaves the device.
//
// Lives on the main loop.
//
//   AdNetworkAttribution attribution;
//   attribution.updatePostbackConversionValue(0, CoarseValue::low, true, [](auto failure) { ... });
//   attribution.updates().size();  // 1
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zorb::analytics {

class AdNetworkAttribution {
 public:
  enum class CoarseValue { low, medium, high };
  struct Update {
    int fineValue = 0;
    CoarseValue coarseValue = CoarseValue::low;
    bool lockWindow = false;
    bool operator==(const Update&) const = default;
  };
  struct Failure {
    std::string description;
    // The ad network's own error code, when it gave one.
    std::optional<std::int64_t> code;
  };

  void updatePostbackConversionValue(int fineValue, CoarseValue coarseValue, bool lockWindow,
                                     std::function<void(const std::optional<Failure>&)> done);
  const std::vector<Update>& updates() const { return updates_; }

  std::optional<Failure> nextFailure;

 private:
  std::vector<Update> updates_;
};

}  // namespace zorb::analytics
