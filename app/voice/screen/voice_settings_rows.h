// The rows of the voice settings sheet:
//  - VoiceItemView: one selectable card of the voice list (name and a
//    one-line description, at most 200 points wide); a tap selects it
//    unless it already is.
//  - ToggleView: a titled switch on an outlined row; a tap anywhere on the
//    row flips it.
//  - AdvancedListeningToggleView: the tall picture card with a title, a
//    subtitle and a switch; a tap anywhere flips it.
//
// Declarative nodes; main loop. They store nothing: values come in, taps go
// out through the closure or the binding.
//
//   Node row = ToggleView("Highlight Objects", binding);
#pragma once

#include <functional>
#include <string>

#include "platform/ui/declarative/node.h"
#include "platform/ui/declarative/state.h"

namespace zorb::voice {

struct VoiceItemMetrics {
  double verticalSpacing = 4;
  double horizontalPadding = 16;
  double verticalPadding = 12;
  double additionalBottomPadding = 1.5;
  double maxWidth = 200;
};

ui::Node VoiceItemView(std::string name, std::string description, bool selected, std::function<void()> action,
                       VoiceItemMetrics metrics = {});

ui::Node ToggleView(std::string title, ui::Binding<bool> isOn, double innerHorizontalPadding = 16,
                    double verticalPadding = 12);

ui::Node AdvancedListeningToggleView(std::string title, std::string subTitle, ui::Binding<bool> isOn,
                                     double innerHorizontalPadding = 16, double verticalPadding = 40);

}  // namespace zorb::voice
