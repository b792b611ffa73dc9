// ZorbScrollViewModel: the scroll state of the transcript that the chat view
// model follows (the offset that turns the top bar's blur on) and resets
// (sizes, on a new selection).
//
// Lives on the main loop; a plain holder without logic.
#pragma once

#include <string>
#include <variant>

#include "platform/runtime/clock.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/passthrough_subject.h"
#include "platform/ui/core/edge_insets.h"
#include "platform/ui/core/point.h"

namespace zorb::chat {

struct ZorbScrollViewOptions {
  std::string contentCoordinateSpaceIdentifier;
  runtime::Clock::Duration scrollAnimationDuration{};
  double initialContainerHeight = 0;
  double scrollContentHeightGranularity = 0;
};

class ZorbScrollViewModel {
 public:
  explicit ZorbScrollViewModel(ZorbScrollViewOptions options) : options(std::move(options)) {}

  const ZorbScrollViewOptions options;
  runtime::CurrentValueSubject<ui::Point> contentOffset{ui::Point{}};
  runtime::CurrentValueSubject<ui::EdgeInsets> adjustedContentInsets{ui::EdgeInsets{}};
  runtime::PassthroughSubject<std::monostate> resetSizes;
  runtime::CurrentValueSubject<bool> allowContentSizeChanges{true};
  runtime::CurrentValueSubject<bool> allowContentUpdates{true};
  // Id of a message whose cell changed height (an answer card that resized).
  runtime::PassthroughSubject<std::string> messageCellResized;
};

}  // namespace zorb::chat
