// ToolbarSupplementaryView: the panel the composer's add button opens over
// the whole chat screen while the toolbar's `isPresentingSupplementary` is
// true. From the bottom-leading corner up it lists Camera, Photos and Files
// and, outside companion chats, Create image and Edit image (side by side on
// a regular-width screen); above it a "Recent photos" section, whose photos
// the user can expand or collapse (the choice is kept), offers the library's
// recent pictures.
//
// Every way out closes the panel (sets the flag false): a tap outside the
// rows, a downward drag of more than 30 points, choosing an action (which
// sends its request on the toolbar view model first), picking a photo (which
// joins the composition once, then the panel closes 0.05 s later).
//
// The list sits 16 points in from the toolbar content's leading edge; with
// the keyboard down (an extra bottom inset of 100 or less) 48 points above
// the bottom, with it up the inset plus 12.
//
// Declarative node; built on the main loop.
//
//   Node panel = ToolbarSupplementaryView({.toolbar = toolbar, .composer = composer, .loop = &loop});
#pragma once

#include "platform/photos/photo_library.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/input/composition_manager.h"
#include "app/input/toolbar/toolbar_view_model.h"
#include "app/models/composition.h"
#include "app/models/message_attachment_source.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/core/image.h"
#include "platform/ui/declarative/node.h"

namespace zorb::input {

// One of the library's recent pictures.
struct RecentPhoto {
  models::PhotosPickerItem item;
  // None: a plain tile.
  std::optional<ui::Image> thumbnail;
};

struct SupplementaryEnvironment {
  std::shared_ptr<ToolbarViewModel> toolbar;
  std::shared_ptr<CompositionManager> composer;
  // The delayed close after a pick; none: it closes at once.
  runtime::MainLoop* loop = nullptr;
  std::function<bool()> isCompanionSelected;
  // The keyboard's extra bottom inset; none: no keyboard tracking.
  std::function<std::optional<double>()> keyboardAdditionalBottomInset;
  // The user's "hapticFeedbackGeneral" and the light impact; none: no haptic.
  std::function<bool()> hapticFeedbackGeneral;
  std::function<void()> lightImpact;
  std::function<std::vector<RecentPhoto>()> recentPhotos;
  // The stored kInlinePhotosExpandedKey, false until set.
  std::function<bool()> isPhotosExpanded;
  std::function<void(bool)> setPhotosExpanded;
};

struct Supplementary {
  static constexpr double kDragToClose = 30;
  // Where the platform's key-value store keeps whether "Recent photos" is
  // open, across launches.
  static constexpr std::string_view kInlinePhotosExpandedKey = "inlinePhotosSupplementaryActionExpanded";

  struct Placement {
    bool keyboardUp;
    double verticalPadding;
  };
  // Keyboard up past an extra inset of 100: the inset plus 12; else 48.
  static Placement placement(std::optional<double> keyboardAdditionalBottomInset);
  static bool dragCloses(double translationY) { return translationY > kDragToClose; }
  // The action's request, the haptic when allowed, then the panel closes.
  static void choose(const SupplementaryEnvironment& env, models::CompositionAction action);
  // Adds the photo unless the composition already holds it; true when added.
  static bool pickPhoto(CompositionManager& composer, const models::PhotosPickerItem& item);
  // The picker items the composition holds, in order.
  static std::vector<models::PhotosPickerItem> pickerItems(const models::Composition& composition);
  // The library's newest pictures, newest first, at most `limit`, each with
  // its picture when it decodes: all that the system's picker offers,
  // whatever the app's own access.
  static std::vector<RecentPhoto> recentPhotos(const photos::PhotoLibrary& library, std::size_t limit = 24);
};

ui::Node ToolbarSupplementaryView(SupplementaryEnvironment env);

}  // namespace zorb::input
