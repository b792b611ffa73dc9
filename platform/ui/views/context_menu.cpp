/*
 * Ties a menu to a view through a long-press recogniser that carries the menu's provider and
 * callbacks. A press that begins and a call to present() both go through show(), so they behave
 * alike.
 */
#include "platform/ui/views/context_menu.h"

#include "platform/ui/views/gesture_recognizer.h"
#include "platform/ui/views/view.h"
#include "platform/ui/views/window.h"

namespace zorb::ui {

namespace {

class ContextMenuPress : public LongPressGestureRecognizer {
 public:
  const char* className() const override { return "ContextMenuPress"; }
  ContextMenuInteraction::Provider provider;
  std::function<void()> willDisplay;
  std::function<void()> willEnd;
};

ContextMenuPress* findPress(View& view) {
  for (auto& g : view.gestureRecognizers()) {
    if (auto* p = dynamic_cast<ContextMenuPress*>(g.get())) return p;
  }
  return nullptr;
}

bool show(View& view, ContextMenuPress& press) {
  Window* w = view.window();
  // The provider is asked on every showing, so the menu can reflect the current state; willDisplay
  // runs only once a window and a menu are certain.
  auto menu = press.provider ? press.provider() : nullptr;
  if (!w || !menu) return false;
  if (press.willDisplay) press.willDisplay();
  w->system().showMenu(menu, press.willEnd, view.convert(view.bounds(), nullptr));
  return true;
}

}  // namespace

void ContextMenuInteraction::attach(View& view, Provider provider, std::function<void()> willDisplay,
                                    std::function<void()> willEnd) {
  auto press = std::make_shared<ContextMenuPress>();
  press->provider = std::move(provider);
  press->willDisplay = std::move(willDisplay);
  press->willEnd = std::move(willEnd);
  // Uses the recogniser passed in, since capturing `press` would make it own itself. Reacting to
  // `began` alone keeps later states of the press from showing the menu again.
  press->addAction([](GestureRecognizer& g) {
    if (g.state() == GestureState::began && g.view()) {
      show(*g.view(), static_cast<ContextMenuPress&>(g));
    }
  });
  view.addGestureRecognizer(press);
}

bool ContextMenuInteraction::present(View& view) {
  ContextMenuPress* press = findPress(view);
  return press && show(view, *press);
}

}  // namespace zorb::ui
