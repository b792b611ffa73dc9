/*
 * Wraps an icon button for the declarative tree, where one closure creates the button and another
 * applies the current options to it. The button reads `menu`, `tapAction` and the show and dismiss
 * closures at the moment of each event, so an update only has to replace those fields. Show
 * notices reach the host through a holder kept in the component's state.
 */
#include "app/conversation/response/menu_button.h"

#include "platform/ui/core/font_metrics.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/control.h"
#include "platform/ui/views/window.h"

namespace zorb::conversation::reply {

std::shared_ptr<MenuButton> MenuButton::make() {
  auto button = std::make_shared<MenuButton>();
  // The touch-up action below is stored on the button itself, so a strong pointer in it would form
  // a cycle and the button would never be freed.
  std::weak_ptr<MenuButton> weak = button;
  // A long press shows the same menu, also while a tap runs the closure.
  ui::ContextMenuInteraction::attach(
      *button,
      [weak]() -> std::shared_ptr<ui::Menu> {
        auto b = weak.lock();
        return b ? b->menu : nullptr;
      },
      [weak] {
        if (auto b = weak.lock(); b && b->onShowMenu) b->onShowMenu();
      },
      [weak] {
        if (auto b = weak.lock(); b && b->onDismissMenu) b->onDismissMenu();
      });
  // Registered once: the closure is replaced on each update instead, so a
  // tap never runs it more than once.
  button->addAction(ui::ControlEvent::touchUpInside, [weak](ui::Control&) {
    if (auto b = weak.lock(); b && b->tapAction) b->tapAction();
  });
  return button;
}

void MenuButton::menuWillDisplay() {
  appui::ZBButton::menuWillDisplay();
  if (onShowMenu) onShowMenu();
}

void MenuButton::menuWillEnd() {
  appui::ZBButton::menuWillEnd();
  if (onDismissMenu) onDismissMenu();
}

ui::Node ShareButtonWithMenu(ShareButtonWithMenuOptions options) {
  return ui::nodes::Component([options](ui::BuildContext& ctx) {
    const auto category = ctx.traits().preferredContentSizeCategory;
    // Latest value's closure, read by the button's show hook.
    auto presented = ctx.state<std::shared_ptr<std::function<void()>>>(std::make_shared<std::function<void()>>()).get();
    *presented = options.menuPresented;
    return ui::nodes::Hosted(
        [presented]() -> std::shared_ptr<ui::View> {
          auto button = MenuButton::make();
          button->setTitleColor(button->tintColor());
          // The hook captures the holder, not `options`, so a later build that writes a new
          // closure into the holder reaches the existing button.
          button->onShowMenu = [presented] {
            if (*presented) (*presented)();
          };
          return button;
        },
        [options, category](ui::View& view) {
          // The factory above returns nothing but a MenuButton, which this unchecked cast relies
          // on.
          auto& button = static_cast<MenuButton&>(view);
          const double pointSize = ui::FontMetrics(ui::TextStyle::body).scaledValue(17, category);
          button.setImage(ui::Image::systemNamed(options.iconName, pointSize));
          button.setTintColor(options.iconFillColor);
          button.setAccessibilityLabel(options.label.value_or(""));
          button.menu = ui::Menu::make("", options.menuElements);
          button.showsMenuAsPrimaryAction = options.showMenu;
          auto tap = options.normalTap;
          // Emptied while a tap opens the menu, since the touch-up action stays registered and
          // would otherwise run `normalTap` as well.
          button.tapAction = options.showMenu ? std::function<void()>() : tap;
        });
  });
}

}  // namespace zorb::conversation::reply
