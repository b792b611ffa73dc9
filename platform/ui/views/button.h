// Button: a control with a title and an image per state, laid out inside
// content insets (image first, then the title), optionally showing a menu
// as its primary action.
//
// Lives on the main loop. The title label and image view are its own
// subviews.
//
//   auto send = std::make_shared<Button>();
//   send->setTitle("Send", ControlState::normal);
//   send->addAction(ControlEvent::primaryActionTriggered, [&](Control&) { ... });
#pragma once

#include <map>
#include <memory>
#include <optional>

#include "platform/ui/views/context_menu.h"
#include "platform/ui/views/control.h"
#include "platform/ui/views/image_view.h"
#include "platform/ui/views/label.h"

namespace zorb::ui {

class Button : public Control {
 public:
  explicit Button(const Rect& frame = {});
  std::string className() const override { return "Button"; }

  void setTitle(std::optional<std::string> title, unsigned state = ControlState::normal);
  std::optional<std::string> title(unsigned state) const;
  // The title shown now (the state's, else normal's).
  std::string currentTitle() const;
  void setTitleColor(std::optional<Color> color, unsigned state = ControlState::normal);
  Color currentTitleColor() const;
  void setImage(std::optional<Image> image, unsigned state = ControlState::normal);
  std::optional<Image> currentImage() const;

  Label& titleLabel() { return *title_; }
  ImageView& imageView() { return *image_; }
  EdgeInsets contentEdgeInsets;
  // Space between image and title.
  double imagePadding = 0;

  std::shared_ptr<Menu> menu;
  bool showsMenuAsPrimaryAction = false;
  // Shows `menu` as the primary action does: tells the button it is about
  // to be displayed, then records it in the window; false without a menu
  // or a window.
  bool presentMenu();

  Size sizeThatFits(Size size) const override;
  Size intrinsicContentSize() const override;
  void layoutSubviews() override;
  void stateDidChange() override;
  void touchesEnded(const std::vector<Touch*>& touches) override;

 protected:
  // Called just before the button's menu is displayed, and when the shown
  // menu is about to close.
  virtual void menuWillDisplay() {}
  virtual void menuWillEnd() {}

 private:
  template <typename T>
  std::optional<T> lookup(const std::map<unsigned, T>& m, unsigned state) const;
  void refresh();
  std::shared_ptr<Label> title_;
  std::shared_ptr<ImageView> image_;
  std::map<unsigned, std::string> titles_;
  std::map<unsigned, Color> colors_;
  std::map<unsigned, Image> images_;
};

}  // namespace zorb::ui
