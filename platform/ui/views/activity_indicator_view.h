// ActivityIndicatorView: the spinning progress indicator; only its state
// and size matter headless.
//
// Lives on the main loop.
//
//   auto spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::medium);
//   spinner->startAnimating();
#pragma once

#include "platform/ui/views/view.h"

namespace zorb::ui {

enum class ActivityIndicatorStyle { medium, large };

class ActivityIndicatorView : public View {
 public:
  explicit ActivityIndicatorView(ActivityIndicatorStyle style = ActivityIndicatorStyle::medium)
      : style(style) {
    setUserInteractionEnabled(false);
    Size s = intrinsicContentSize();
    setFrame({0, 0, s.width, s.height});
    setHidden(true);
  }
  std::string className() const override { return "ActivityIndicatorView"; }
  // Draws settings it is not told of changing: sketched anew each frame.
  bool reportsDrawingChanges() const override { return false; }

  ActivityIndicatorStyle style;
  Color color = Color::system(SystemColor::secondaryLabel);
  bool hidesWhenStopped = true;

  void startAnimating() {
    animating_ = true;
    setHidden(false);
  }
  void stopAnimating() {
    animating_ = false;
    if (hidesWhenStopped) setHidden(true);
  }
  bool isAnimating() const { return animating_; }

  Size intrinsicContentSize() const override {
    double d = style == ActivityIndicatorStyle::large ? 37 : 20;
    return {d, d};
  }
  Size sizeThatFits(Size) const override { return intrinsicContentSize(); }

 private:
  bool animating_ = false;
};

}  // namespace zorb::ui
