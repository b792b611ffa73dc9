/*
 * Finds the key window among the connected scenes and the controller on top of a given one. The
 * two lookups are independent and keep no state; the pointers and references they return do not
 * own anything.
 */
#include "app/shell/sidebar/window_lookup.h"

#include <algorithm>

namespace zorb::sidebar {

ui::ViewController& topMostViewController(ui::ViewController& controller) {
  if (ui::ViewController* presented = controller.presentedViewController()) return topMostViewController(*presented);
  // NavigationContainer is not a ViewController, so this cast succeeds only for a controller that
  // inherits from both. A container without a current child is itself the answer.
  if (auto* navigation = dynamic_cast<NavigationContainer*>(&controller)) {
    if (ui::ViewController* top = navigation->topViewController()) return topMostViewController(*top);
    return controller;
  }
  if (auto* tabs = dynamic_cast<TabContainer*>(&controller)) {
    if (ui::ViewController* selected = tabs->selectedViewController()) return topMostViewController(*selected);
    return controller;
  }
  return controller;
}

std::vector<const ConnectedScene*> connectedWindowScenes(const std::vector<ConnectedScene>& scenes) {
  std::vector<const ConnectedScene*> out;
  for (const auto& s : scenes) {
    if (s.type == SceneType::window) out.push_back(&s);
  }
  return out;
}

ui::Window* currentKeyWindow(const std::vector<ConnectedScene>& scenes) {
  std::vector<ConnectedScene> active;
  for (const auto& s : scenes) {
    if (s.activationState == SceneActivationState::foregroundActive) active.push_back(s);
  }
  // These pointers point into `active`, which must therefore outlive them. The returned window
  // pointer does not depend on that local copy.
  const auto windowScenes = connectedWindowScenes(active);
  if (windowScenes.empty()) return nullptr;
  const ConnectedScene& scene = *windowScenes.front();
  for (const auto& w : scene.windows) {
    // The key window counts only if the scene also lists it. Later scenes are not tried when the
    // first has none.
    if (w && w == scene.keyWindow) return w;
  }
  return nullptr;
}

}  // namespace zorb::sidebar
