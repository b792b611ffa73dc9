// ScrollViewProxy: the reader's handle of a declarative scroll view
// (ScrollOptions::reader) that scrolls it to one of its targets, the
// children of the first stack of its content by their explicit id, so that
// a point of the target (its anchor) meets the same point of the visible
// area: the centre anchor centres the target, the trailing anchor puts its
// trailing edge on the visible area's trailing edge. The offset is kept
// within the content.
//
// Main loop. A component keeps one in its state and hands it to the
// scroll view it scrolls; a proxy serves one scroll view at a time.
//
//   auto proxy = ctx.state<std::shared_ptr<ScrollViewProxy>>(std::make_shared<ScrollViewProxy>()).get();
//   Node row = ScrollView(ScrollAxis::horizontal, HStack(cards), ScrollOptions{.reader = proxy});
//   proxy->scrollTo("Ember", UnitPoint::trailing(), /*animated=*/true);
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/ui/core/unit_point.h"

namespace zorb::ui {

class ScrollViewProxy {
 public:
  struct Request {
    std::string id;
    UnitPoint anchor = UnitPoint::center();
    bool animated = false;
  };

  // Scrolls now when the scroll view is laid out and has a target of that
  // id; otherwise the request waits for its next layout that has one. A
  // later request replaces a waiting one.
  void scrollTo(std::string id, UnitPoint anchor = UnitPoint::center(), bool animated = false);

  // The request waiting for a layout, if any.
  const std::optional<Request>& pending() const { return pending_; }

  // For the scroll view it serves: tries the request, true when it found
  // the target and scrolled (or was already there).
  using Apply = std::function<bool(const Request&)>;
  void attach(Apply apply);
  // Runs a waiting request through the attached scroll view.
  void retry();

 private:
  std::optional<Request> pending_;
  Apply apply_;
};

}  // namespace zorb::ui
