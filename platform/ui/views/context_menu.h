// Menu and ContextMenuInteraction: menus of actions shown by a long press
// on a view or by a button's primary action. Shown menus are written to the
// window's recorder, where tests choose an action.
//
// Lives on the main loop. Menus are shared values; the interaction is owned
// by its view (through its long-press gesture) and holds the view weakly.
//
//   auto menu = Menu::make("", {MenuAction::make("Copy", [&] { copy(); })});
//   ContextMenuInteraction::attach(bubble, [=] { return menu; });
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace zorb::ui {

class View;

struct MenuAction {
  std::string title;
  std::string imageName;       // a symbol's name
  std::string assetImageName;  // an image of the app's assets, in place of a symbol
  std::string subtitle;
  bool destructive = false;
  bool disabled = false;
  bool on = false;  // a check mark
  std::function<void()> handler;

  static MenuAction make(std::string title, std::function<void()> handler) {
    MenuAction a;
    a.title = std::move(title);
    a.handler = std::move(handler);
    return a;
  }
};

struct Menu;
using MenuElement = std::variant<MenuAction, std::shared_ptr<Menu>>;

struct Menu {
  std::string title;
  bool displayInline = false;
  std::vector<MenuElement> children;

  static std::shared_ptr<Menu> make(std::string title, std::vector<MenuElement> children) {
    auto m = std::make_shared<Menu>();
    m->title = std::move(title);
    m->children = std::move(children);
    return m;
  }
  // Depth-first search by title through sub-menus.
  const MenuAction* find(const std::string& title) const;
};

class ContextMenuInteraction {
 public:
  using Provider = std::function<std::shared_ptr<Menu>()>;
  // Adds a long press to `view` that shows the provided menu.
  static void attach(View& view, Provider provider, std::function<void()> willDisplay = {},
                     std::function<void()> willEnd = {});
  // Shows `view`'s context menu as a long press would; false when it has none.
  static bool present(View& view);
};

}  // namespace zorb::ui
