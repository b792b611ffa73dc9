#include "platform/analytics/ad_network_attribution.h"

namespace zorb::analytics {

void AdNetworkAttribution::updatePostbackConversionValue(int fineValue, CoarseValue coarseValue, bool lockWindow,
                                                         std::function<void(const std::optional<Failure>&)> done) {
  updates_.push_back({fineValue, coarseValue, lockWindow});
  std::optional<Failure> failure = std::move(nextFailure);
  nextFailure.reset();
  if (done) done(failure);
}

}  // namespace zorb::analytics
