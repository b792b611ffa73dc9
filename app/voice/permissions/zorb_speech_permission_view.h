// ZorbSpeechPermissionView: the sheet that asks for the permissions talking
// to the assistant needs, drawn from a permission flow's view model. With
// speech recognition needed it shows two rows (microphone, speech
// recognition), each with a switch that only reflects its status, and a
// "Next" button; without, the microphone alone with "Continue" or "Open
// Settings". Every tap calls the view model's `requestOrOpenSettings`; the
// sheet redraws when either status changes.
//
// ZorbSpeechPermissionItem is one row of the two-row layout: icon (left out
// above the extra-large text size), title, description and the switch.
//
// Declarative nodes; built and run on the main loop. The view model must
// outlive the nodes.
//
//   Node sheet = ZorbSpeechPermissionView(viewModel);
#pragma once

#include <functional>
#include <string>

#include "app/voice/permissions/zorb_speech_permission_view_model.h"
#include "platform/ui/declarative/node.h"

namespace zorb::voice {

struct ZorbSpeechPermissionViewLengths {
  double innerSpacing = 5;      // scaled with the text size
  double topPadding = 54;       // scaled relative to the large title
  double bottomPadding = 36;    // scaled with the text size
  double horizontalPadding = 20;
  double outerSpacing = 36;
};

ui::Node ZorbSpeechPermissionItem(std::string icon, std::string title, std::string description,
                                  ZorbSpeechPermissionStatus status, std::function<void()> onTapped,
                                  double verticalSpacing = 6);

ui::Node ZorbSpeechPermissionView(ZorbSpeechPermissionViewModel& viewModel,
                                  ZorbSpeechPermissionViewLengths lengths = {});

}  // namespace zorb::voice
