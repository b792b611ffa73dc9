// MenuButton and ShareButtonWithMenu: an icon button whose menu opens on a
// plain tap (the menu is its primary action) or, when `showMenu` is off,
// runs a tap closure and keeps the menu for a long press. Either way the
// host hears, through `menuPresented`, the moment the menu is about to be
// shown. The reply feedback's thumbs down is its one user.
//
// Main loop. The hosted button lives as long as the node keeps its place.
//
//   Node down = ShareButtonWithMenu({.label = "Thumbs Down", .showMenu = true, .iconName = "hand.thumbsdown",
//                                    .menuElements = sections, .menuPresented = [=] { ... }});
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/ui/kit/zb_button.h"
#include "platform/ui/core/color.h"
#include "platform/ui/declarative/node.h"
#include "platform/ui/views/context_menu.h"

namespace zorb::conversation::reply {

class MenuButton : public appui::ZBButton {
 public:
  // A button with a long press that shows its menu.
  static std::shared_ptr<MenuButton> make();
  std::string className() const override { return "MenuButton"; }

  std::function<void()> onDismissMenu;
  std::function<void()> onShowMenu;
  // The tap closure of the current value; runs on touch-up inside.
  std::function<void()> tapAction;

 protected:
  void menuWillDisplay() override;
  void menuWillEnd() override;
};

struct ShareButtonWithMenuOptions {
  std::optional<std::string> label;
  bool showMenu = true;
  std::string iconName;
  ui::Color iconFillColor = ui::Color::black();
  std::vector<ui::MenuElement> menuElements;
  std::function<void()> menuPresented;
  std::function<void()> normalTap;
};

ui::Node ShareButtonWithMenu(ShareButtonWithMenuOptions options);

}  // namespace zorb::conversation::reply
