// Limits on the text size of part of a screen: the content of
// `dynamicTypeSize(content, lower, upper)` draws its text, and measures
// what scales with text, at the user's text size held within [lower,
// upper]; larger sizes (the accessibility sizes included) draw as `upper`.
// The innermost limit decides.
//
// Main loop, like every declarative node.
//
//   Node card = dynamicTypeSize(content, DynamicTypeSize::xSmall, DynamicTypeSize::xxLarge);
//   double gap = FontMetrics(TextStyle::body).scaledValue(8, contentSizeCategory(ctx));
#pragma once

#include <optional>

#include "platform/ui/core/content_size_category.h"
#include "platform/ui/declarative/node.h"

namespace zorb::ui {

struct DynamicTypeRange {
  DynamicTypeSize lower = DynamicTypeSize::xSmall;
  DynamicTypeSize upper = DynamicTypeSize::accessibility5;
};

// The environment's name of the limit, read by the text of the content.
inline constexpr const char* kDynamicTypeRangeEnvironmentName = "dynamicTypeRange";

Node dynamicTypeSize(Node content, DynamicTypeSize lower, DynamicTypeSize upper);
// `category` held within the range; unchanged without one.
ContentSizeCategory clampedCategory(ContentSizeCategory category, const std::optional<DynamicTypeRange>& range);
// The text size the component's content draws at: the traits' size within
// the environment's limit.
ContentSizeCategory contentSizeCategory(const BuildContext& ctx);

}  // namespace zorb::ui
