// CompanionsContainerView: the companions page of the main pager. Back to
// front: the last companion's blurred background; the companion layer (the
// conversation, clipped with 42-point bottom corners, and the 3D character
// over it while a call shows it); the grid, or while a companion's assets
// download the download overlay; and, with the character up and a keyboard
// shown, a clear layer whose tap closes the keyboard. The whole page is dark.
//
// The conversation, the character and the grid are other screens' views,
// handed in; the page decides which show (CompanionsContainerModel).
//
// Declarative nodes; built and run on the main loop.
//
//   Node page = CompanionsContainerView(model, layers);
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/companions/screens/companion_screenshot_tracking.h"
#include "app/companions/screens/companions_container_model.h"
#include "platform/ui/declarative/node.h"

namespace zorb::companions {

struct CompanionsContainerLayers {
  ui::Node conversation;
  // Both present only while the voice session has a companion view model.
  std::function<ui::Node()> character;
  std::function<ui::Node()> grid;
  std::optional<std::string> lastCompanionImage;
  // The picture of the companion being opened, for the download overlay.
  std::optional<std::string> loadingImage;
  bool isLoadingAssetBundles = false;
  double downloadProgress = 0;
  bool isUnityViewReady = false;
  bool isKeyboardPresented = false;
  // The toolbar's bottom padding: 26 on tablets, 10 elsewhere, 2 more
  // without a bottom safe-area inset.
  double toolbarBottomPadding = 10;
  double maxContentWidth = 700;
  CompanionAnalytics analytics;
  std::function<void()> dismissKeyboard;
};

// What shows, from the page's state.
struct CompanionsContainerVisibility {
  bool conversationShown = false;
  bool characterShown = false;
  bool companionLayerShown = false;
  bool gridShown = false;
  bool overlayShown = false;
  bool keyboardCatcher = false;
};
CompanionsContainerVisibility companionsContainerVisibility(const CompanionsContainerModel& model,
                                                            const CompanionsContainerLayers& layers);

ui::Node CompanionsContainerView(std::shared_ptr<CompanionsContainerModel> model, CompanionsContainerLayers layers);

}  // namespace zorb::companions
