// MarkdownContent: what every component view of a reply offers the content
// view that stacks it: the component it reports (the content view reads its
// indent to place it) and the in-place update with a newer component of the
// same kind. `animated` is true while the reply is still streaming; each
// view decides what it animates.
//
// Implemented by ui::View subclasses only; main loop.
//
//   view->update(newer, /*animated=*/true);
#pragma once

#include "app/markdown/components/view_hierarchy.h"

namespace zorb::markdown {

class MarkdownContent {
 public:
  virtual ~MarkdownContent() = default;
  virtual const ViewComponent& component() const = 0;
  virtual void update(const ViewComponent& component, bool animated) = 0;
};

}  // namespace zorb::markdown
