/*
 * Carries a text size limit down the tree as an environment value and holds the traits' size
 * within it when a component asks.
 */
#include "platform/ui/declarative/dynamic_type.h"

#include <algorithm>

#include "platform/ui/declarative/node_impl.h"

namespace zorb::ui {

namespace {

const EnvironmentKey<std::optional<DynamicTypeRange>>& rangeKey() {
  static const EnvironmentKey<std::optional<DynamicTypeRange>> key{kDynamicTypeRangeEnvironmentName, std::nullopt};
  return key;
}

}  // namespace

Node dynamicTypeSize(Node content, DynamicTypeSize lower, DynamicTypeSize upper) {
  return content.environment(rangeKey(), std::optional<DynamicTypeRange>(DynamicTypeRange{lower, upper}));
}

ContentSizeCategory clampedCategory(ContentSizeCategory category, const std::optional<DynamicTypeRange>& range) {
  if (!range) return category;
  // An upper limit below the lower one counts as the lower, since std::clamp needs ordered bounds:
  // xxLarge to xSmall gives xxLarge for every category.
  const int at = std::clamp(indexOf(category), indexOf(range->lower), std::max(indexOf(range->lower), indexOf(range->upper)));
  return static_cast<ContentSizeCategory>(at);
}

ContentSizeCategory contentSizeCategory(const BuildContext& ctx) {
  return clampedCategory(ctx.traits().preferredContentSizeCategory, ctx.environment(rangeKey()));
}

}  // namespace zorb::ui
