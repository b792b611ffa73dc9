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
    pollDrawing();
  }
  std::string className() const override { return "ActivityIndicatorView"; }
  // Its settings below are assigned without its knowing: it is polled, so
  // that a screen holding a spinner can be taken as it was while nothing
  // on it changes.
  bool drawingChangedSincePoll() override {
    if (drawn_ == color) return false;
    drawn_ = color;
    return true;
  }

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
  // The colour it drew in when last polled (its arc is as large as its
  // bounds, whatever its style).
  Color drawn_ = color;
  bool animating_ = false;
};

}  // namespace zorb::ui
