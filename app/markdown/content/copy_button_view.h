// CopyButtonView: the copy control of a code block: a clipboard icon and
// "Copy". A tap runs `didPress` and confirms with a checkmark and
// "Copied!", which turn back to "Copy" two seconds after the latest tap
// (an earlier tap's reset does nothing). It keeps its right edge in place
// when its label changes width.
//
// Lives on the main loop; the delayed reset runs on the window's timeline
// and holds the control weakly.
//
//   auto copy = std::make_shared<CopyButtonView>();
//   copy->didPress = [&] { pasteboard.setString(code); };
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/views/view.h"

namespace zorb::ui {
class ImageView;
class Label;
}  // namespace zorb::ui

namespace zorb::markdown {

class CopyButtonView : public ui::View {
 public:
  static constexpr double kSpacing = 8;
  static constexpr double kResetDelay = 2.0;

  CopyButtonView();
  std::string className() const override { return "CopyButtonView"; }

  std::function<void()> didPress;
  ui::Label& label() { return *label_; }
  const ui::ImageView& checkmarkImageView() const { return *checkmarkImageView_; }
  const ui::ImageView& clipboardImageView() const { return *clipboardImageView_; }

  // Sizes the control to its label and places icon and label.
  void sizeToFitLabel();
  void handleTap();

 private:
  void place();
  void resize();

  std::shared_ptr<ui::ImageView> clipboardImageView_;
  std::shared_ptr<ui::ImageView> checkmarkImageView_;
  std::shared_ptr<ui::Label> label_;
  // Identifies the latest tap.
  unsigned long tapID_ = 0;
};

}  // namespace zorb::markdown
