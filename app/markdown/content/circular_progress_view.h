// CircularProgressView: a spinning ring: a full track in the label colour at
// 50 % and a quarter arc in the label colour, 3 points wide, turning once
// every 0.6 s while it can be seen in a window. Both colours follow the
// appearance.
//
// Lives on the main loop; made with `make` (the turn runs on the window's
// timeline and holds the view weakly).
//
//   auto ring = CircularProgressView::make({0, 0, 26, 26});
#pragma once

#include <memory>
#include <string>

#include "platform/ui/animation/display_link.h"
#include "platform/ui/views/view.h"

namespace zorb::ui {
class ShapeView;
}

namespace zorb::markdown {

class CircularProgressView : public ui::View {
 public:
  static constexpr double kLineWidth = 3;
  static constexpr double kPeriod = 0.6;

  static std::shared_ptr<CircularProgressView> make(const ui::Rect& frame = {});
  explicit CircularProgressView(const ui::Rect& frame);
  std::string className() const override { return "CircularProgressView"; }

  const ui::ShapeView& track() const { return *track_; }
  const ui::ShapeView& arc() const { return *arc_; }
  // The container's rotation now, in radians from 0 to 2π.
  double rotation() const { return rotation_; }

  void layoutSubviews() override;
  void didMoveToWindow() override;
  void traitCollectionDidChange(const ui::TraitCollection& previous) override;

 private:
  void step(double now);

  std::shared_ptr<ui::ShapeView> track_;
  std::shared_ptr<ui::View> rotationContainer_;
  std::shared_ptr<ui::View> inner_;
  std::shared_ptr<ui::ShapeView> arc_;
  std::shared_ptr<ui::DisplayLink> link_;
  double rotation_ = 0;
};

}  // namespace zorb::markdown
