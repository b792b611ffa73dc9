// Lookup of the key window of the foreground-active window scene and of the
// controller on top of a root controller, for code that presents an alert
// without a controller at hand (the sidebar's rename alert).
//
// The container controllers that have a current child say so through
// `NavigationContainer` (its top controller) and `TabContainer` (its
// selected controller). A presented controller always wins over a
// container's child, at every level.
//
// Main loop only.
//
//   if (auto* window = currentKeyWindow(scenes); window && window->rootViewController())
//     topMostViewController(*window->rootViewController()).present(alert, true);
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/views/view_controller.h"
#include "platform/ui/views/window.h"

namespace zorb::sidebar {

class NavigationContainer {
 public:
  virtual ~NavigationContainer() = default;
  virtual ui::ViewController* topViewController() const = 0;
};

class TabContainer {
 public:
  virtual ~TabContainer() = default;
  virtual ui::ViewController* selectedViewController() const = 0;
};

enum class SceneActivationState { foregroundActive, foregroundInactive, background, unattached };
enum class SceneType { window, other };

// A connected scene as the app sees it.
struct ConnectedScene {
  SceneType type = SceneType::window;
  SceneActivationState activationState = SceneActivationState::foregroundActive;
  std::vector<ui::Window*> windows;
  ui::Window* keyWindow = nullptr;  // none when no window is key
};

ui::ViewController& topMostViewController(ui::ViewController& controller);
// The window scenes among `scenes`, in their order.
std::vector<const ConnectedScene*> connectedWindowScenes(const std::vector<ConnectedScene>& scenes);
// The key window of the first foreground-active window scene; none when the
// app is inactive or in the background.
ui::Window* currentKeyWindow(const std::vector<ConnectedScene>& scenes);

}  // namespace zorb::sidebar
