// ChatContainerParts: what the chat screen's container holds beside the
// transcript and the toolbar: the pages next to the chat (the image feed,
// the companions page, the camera popover), the theme its own windows
// follow, and the window the toolbar's panel goes in with the scene's
// activity that panel waits on.
//
// A plain value filled by the composition root; read when the container is
// completed; main loop only.
//
//   ChatContainerParts container;
//   container.makeFeed = [engine] { return engine->makeFeedPage(); };
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include "app/models/theme_mode.h"
#include "platform/runtime/publisher.h"
#include "platform/ui/views/view_controller.h"
#include "platform/ui/views/window.h"

namespace zorb::root {

struct ChatContainerParts {
  // The pages beside the chat (required): the image feed, the companions
  // page and the image page's camera popover, each made once with the chat
  // screen.
  std::function<std::shared_ptr<ui::ViewController>()> makeFeed;
  // The companions page over the companion conversation's transcript,
  // which the chat screen makes.
  std::function<std::shared_ptr<ui::ViewController>(std::function<std::shared_ptr<ui::ViewController>()> makeConversation)>
      makeCompanions;
  std::function<std::shared_ptr<ui::ViewController>()> makeCameraPopover;
  // Required: the user's theme and its changes, which the toolbar's and
  // the top bar's own windows follow as the main window does.
  std::function<models::ThemeMode()> themeMode;
  std::optional<runtime::Publisher<models::ThemeMode>> updateThemeMode;
  // Where the toolbar's panel window goes; none: the panel is not made.
  std::function<void(std::shared_ptr<ui::Window>, double level)> addWindow;
  // The scene going inactive, and whether it is active now; none: the
  // panel waits for the signals.
  std::optional<runtime::Publisher<std::monostate>> sceneWillResignActive;
  std::function<bool()> sceneIsActive;
};

}  // namespace zorb::root
