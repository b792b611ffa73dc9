// ModelSelectorButtonModel: what the input bar's model button does. It shows
// the selected model's mode (an icon per mode and the mode's title) and opens
// the model picker: with the chat control menu gate on, as a menu anchored to
// the button (its own open state); with the gate off, by asking the toolbar
// to show the picker popover (it stores its namespace in the toolbar and
// toggles the toolbar's presented flag, and mirrors that flag, so it dims
// while the picker is open whoever opened it).
//
// Lives on the main loop; made with `create` (its subscription holds it
// weakly).
//
//   auto button = ModelSelectorButtonModel::create(toolbar, "model-selector-1");
//   button->tap(/*controlMenuGateOn=*/false);
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "app/input/toolbar/toolbar_view_model.h"
#include "app/models/zorb_language_model.h"
#include "platform/runtime/cancellable.h"

namespace zorb::input {

class ModelSelectorButtonModel : public std::enable_shared_from_this<ModelSelectorButtonModel> {
 public:
  static std::shared_ptr<ModelSelectorButtonModel> create(std::shared_ptr<ToolbarViewModel> toolbar,
                                                          std::string namespaceID);

  // The image asset of a mode.
  static std::string_view iconAsset(models::ZorbLanguageModelMode mode);
  // The title is cut at this width, with a tail ellipsis.
  static constexpr double kMaxTitleWidth = 130;

  const std::string& namespaceID() const { return namespaceID_; }
  bool isPopoverPresented() const { return isPopoverPresented_; }
  // The label's opacity: 0.5 while pressed or open.
  double opacity(bool pressed) const { return pressed || isPopoverPresented_ ? 0.5 : 1.0; }

  // The button came on screen: with the gate off it stores its namespace.
  void appeared(bool controlMenuGateOn);
  void tap(bool controlMenuGateOn);
  // The anchored menu closed itself.
  void menuDismissed() { isPopoverPresented_ = false; }

 private:
  ModelSelectorButtonModel(std::shared_ptr<ToolbarViewModel> toolbar, std::string namespaceID);

  std::shared_ptr<ToolbarViewModel> toolbar_;
  std::string namespaceID_;
  bool isPopoverPresented_ = false;
  runtime::Cancellable mirror_;
};

}  // namespace zorb::input
