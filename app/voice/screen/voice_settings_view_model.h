// The two small models behind the voice controls and the voice settings
// sheet:
//  - VoiceSettingsViewModel holds the audio-route picker that the sheet's
//    "Select Audio Device" row hosts and opens, with the route-picker
//    delegate it was made with (the voice controls' model, or none from a
//    companion call's toolbar); nothing installs that delegate on the
//    picker, so no route choice is ever reported back.
//  - VoiceControlsViewModel is the voice controls row's own model and that
//    delegate; its `externalOutputDevice` starts false and nothing changes it.
//
// Main loop; one settings model per presentation of the sheet.
//
//   auto model = std::make_shared<VoiceSettingsViewModel>(controlsModel);
#pragma once

#include <memory>

#include "platform/ui/views/route_picker_view.h"

namespace zorb::voice {

class VoiceControlsViewModel {
 public:
  bool externalOutputDevice = false;
};

class VoiceSettingsViewModel {
 public:
  explicit VoiceSettingsViewModel(std::shared_ptr<VoiceControlsViewModel> routePickerDelegate,
                                  std::shared_ptr<ui::RoutePickerView> routePickerView = std::make_shared<ui::RoutePickerView>())
      : avRoutePickerViewDelegate(std::move(routePickerDelegate)), routePickerView(std::move(routePickerView)) {}

  const std::shared_ptr<VoiceControlsViewModel> avRoutePickerViewDelegate;
  const std::shared_ptr<ui::RoutePickerView> routePickerView;
};

}  // namespace zorb::voice
