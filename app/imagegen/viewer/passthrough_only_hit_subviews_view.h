// PassthroughOnlyHitSubviewsView: a container that takes touches only where
// one of its subviews' bounds is, and lets every other touch fall through to
// the views behind it. Subviews count whatever their visibility or
// interaction settings. On the clear margin around a LargeCircleIconButton's
// disc, a touch that a control behind the container would take (a control
// that shows through the margin) falls through to it.
//
// Lives on the main loop.
//
//   auto bar = std::make_shared<PassthroughOnlyHitSubviewsView>();
//   bar->addSubview(closeButton);  // touches beside the button reach the media
#pragma once

#include <string>

#include "platform/ui/views/view.h"

namespace zorb::imagegen {

class PassthroughOnlyHitSubviewsView : public ui::View {
 public:
  using View::View;
  std::string className() const override { return "PassthroughOnlyHitSubviewsView"; }
  View* hitTest(ui::Point p) override;

 private:
  // Whether the views drawn behind this container, in its superview, give
  // a tap at `p` (in this container's coordinates) to a control.
  bool tapTakenBeneath(ui::Point p) const;
};

}  // namespace zorb::imagegen
