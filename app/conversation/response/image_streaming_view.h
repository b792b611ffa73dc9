// ImageStreamingView: one generated picture while it streams in. Each new
// partial picture is revealed from the top down to its progress, the part
// not yet generated covered by frosting and a tinted placeholder (with a
// vertical shimmer while the gate "ios_shimmering_enabled" is on); the
// boundary slides down with a spring whose response follows how long the
// first partial picture took (seven times the wait, at least 5 s), and
// the step to progress 1 uses `finalAnimationDuration`. An input without
// progress (the final picture, or an error) shows the picture filling the
// frame at once. An error shows a warning icon and its text over it. The
// tint shows only while the reply loads or streams, stronger when the
// reply makes exactly one picture.
//
// Declarative node; main loop. Reads the reply's ZorbMessageViewModel
// (and ReplyServices, for the gate) from the environment.
//
//   Node picture = ImageStreamingView(streamingImage, 0.9);
#pragma once

#include <optional>
#include <string>

#include "app/models/message.h"
#include "platform/ui/core/image.h"
#include "platform/ui/declarative/node.h"

namespace zorb::conversation::reply {

// The value shown by the streaming picture display.
struct StreamingImage {
  std::optional<ui::Image> image;
  std::optional<std::string> error;
  std::optional<double> progress;
  friend bool operator==(const StreamingImage&, const StreamingImage&) = default;
};

ui::Node ImageStreamingView(const StreamingImage& streamingImage, double finalAnimationDuration);

// The placeholder tint's opacity for the reply's state and picture count.
double streamingTintOpacity(const std::optional<models::Message::State>& state, std::optional<int> generatedImagesCount);
// The spring response of the intermediate steps once the first input
// arrives `secondsWaited` after the view was made.
double streamingAnimationDuration(double secondsWaited);
// The progress as drawn: within 0 to 1 (anything else, NaN included, is
// clamped, NaN counting as 0).
double drawnProgress(double progress);

}  // namespace zorb::conversation::reply
