// ToolbarImageControls: the toolbar's input area on the image page: the
// image tab's input bar, made by the layer above through `makeInputView`,
// over the toolbar's bottom padding, on a variable blur that fades out
// upwards and reaches 50 points below the controls. The blur hides while
// the full-screen viewer shows a picture the user uploaded. The controls
// keep their touches under "ImageToolbarInputView" and report their size on
// the toolbar view model's `toolbarImageControlsSize`.
//
// `toolbarBottomPadding`: the bottom padding the toolbar's input bars share:
// 26 points on a pad, else 10, and 2 more without a bottom safe-area inset
// (or before the insets are known).
//
// Declarative node; built on the main loop.
//
//   Node controls = ToolbarImageControls({.toolbar = toolbar,
//                                         .makeInputView = [&] { return ImageModeInputView(model); }});
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "app/input/toolbar/toolbar_view_model.h"
#include "app/models/imagegen/lumora_image.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/ui/core/edge_insets.h"
#include "platform/ui/core/trait_collection.h"
#include "platform/ui/declarative/node.h"

namespace zorb::input {

double toolbarBottomPadding(ui::UserInterfaceIdiom idiom, const std::optional<ui::EdgeInsets>& safeAreaInsets);

struct ToolbarImageControlsOptions {
  std::shared_ptr<ToolbarViewModel> toolbar;
  // The image tab's input bar; none leaves the area empty.
  std::function<ui::Node()> makeInputView;
  // The picture on the full-screen viewer; none: no viewer.
  runtime::CurrentValueSubject<std::optional<imagegen::LumoraImage>>* currentLightboxDisplayedImage = nullptr;
  // The window's safe-area insets as the app knows them; none: unknown.
  std::function<std::optional<ui::EdgeInsets>()> safeAreaInsets;
};

ui::Node ToolbarImageControls(ToolbarImageControlsOptions options);

}  // namespace zorb::input
