// CustomSpinnerView: a 20-point white arc, a fifth of a circle starting at
// the top, that turns once a second from creation on (the activity mark of
// the upload overlay). The turn is recorded as a layer animation under
// "rotationAnimation" and driven on the window's timeline once the view is
// in a window, while it can be seen (hidden, as the overlay's spinner is
// between uploads, it asks for no frames).
//
// Lives on the main loop; the display link holds the view weakly.
//
//   auto spinner = std::make_shared<CustomSpinnerView>(ui::Rect{0, 0, 20, 20});
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/ui/animation/display_link.h"
#include "platform/ui/views/view.h"

namespace zorb::ui {
class ShapeView;
}

namespace zorb::imagegen {

// A key-path animation added to a layer, as the platform would hold it.
struct LayerAnimation {
  std::string keyPath;
  double fromValue = 0;
  double toValue = 0;
  double duration = 0;
  bool repeatsForever = false;
  bool removedOnCompletion = true;
};

class CustomSpinnerView : public ui::View {
 public:
  static constexpr double kSide = 20;
  static constexpr double kRadius = 8;
  static constexpr double kStrokeEnd = 0.2;

  explicit CustomSpinnerView(const ui::Rect& frame = {});
  std::string className() const override { return "CustomSpinnerView"; }

  // The arc: stroked white, 2 wide, round caps, trimmed 0 ... 0.2.
  const ui::ShapeView& circleLayer() const { return *circle_; }
  const std::map<std::string, LayerAnimation>& animations() const { return animations_; }
  // The turn now, 0 ... 2π.
  double rotation() const { return rotation_; }

  void didMoveToWindow() override;

 protected:
  virtual void setupSpinner();

 private:
  void step(double now);
  std::shared_ptr<ui::ShapeView> circle_;
  std::map<std::string, LayerAnimation> animations_;
  std::shared_ptr<ui::DisplayLink> link_;
  double rotation_ = 0;
};

}  // namespace zorb::imagegen
