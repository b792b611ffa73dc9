// Slider: a horizontal track with a round thumb over a closed range, in
// steps. Dragging the thumb or tapping the track writes the stepped value
// under the finger through the binding; the thumb's centre runs from one
// thumb radius inside each end.
//
// Declarative node; built and run on the main loop. The thumb is
// identified "<identifier>.thumb", the track "<identifier>".
//
//   Node size = Slider(index.binding(), 0, 6, {.step = 1, .identifier = "textSize"});
#pragma once

#include <string>

#include "platform/ui/declarative/node.h"

namespace zorb::ui::nodes {

struct SliderOptions {
  double step = 0;  // 0: continuous
  std::string identifier = "slider";
  double thumbDiameter = 28;
};

// The stepped value of `fraction` (0 to 1) of the way from `minimum` to `maximum`.
double sliderValue(double fraction, double minimum, double maximum, double step);

Node Slider(Binding<double> value, double minimum, double maximum, SliderOptions options = {});

}  // namespace zorb::ui::nodes
