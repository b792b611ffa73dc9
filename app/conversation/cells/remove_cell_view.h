// Takes a subview of a message cell off its superview and drops it.
#pragma once

#include <memory>

#include "platform/ui/views/view.h"

namespace zorb::conversation {

inline void removeCellView(std::shared_ptr<ui::View>& view) {
  if (view) view->removeFromSuperview();
  view.reset();
}

}  // namespace zorb::conversation
