// PassthroughOnlyHitSubviewsView: a container that takes touches only where
// one of its subviews' bounds is, and lets every other touch fall through to
// the views behind it. Subviews count whatever their visibility or
// interaction settings.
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
};

}  // namespace zorb::imagegen
