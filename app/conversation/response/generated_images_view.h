// GeneratedImagesView: the pictures generated in one reply: one alone in a
// centred column, two or more in a two-column waterfall; a tap on a
// complete picture opens the lightbox. Each tile (GeneratedImageView) is a
// press-animated button around the streaming picture, blurred and marked
// with a crossed-out eye while it is veiled (withheld by moderation, or
// left unfinished when the reply ended). Every tile has the same width to
// height ratio: 4:3 until the reply names one or a partial picture shows
// the final picture's ratio.
//
// Declarative node; main loop. Needs the reply's ZorbMessageViewModel and
// ReplyServices in the environment.
//
//   Node images = GeneratedImagesView(reply.generatedImages);
#pragma once

#include <optional>
#include <vector>

#include "app/models/generated_image.h"
#include "app/models/message.h"
#include "platform/ui/core/size.h"
#include "platform/ui/declarative/node.h"

namespace zorb::conversation::reply {

inline constexpr double kDefaultImageAspectRatio = 4.0 / 3.0;

// Complete: no progress, or exactly 1. Unfinished: a progress below 1.
bool isComplete(const models::GeneratedImage& image);
bool isUnfinished(const models::GeneratedImage& image);
// Blurred and marked: moderated, or unfinished once the reply failed or
// finished (not while it streams, not after a cancel).
bool isVeiled(const models::GeneratedImage& image, const std::optional<models::Message::State>& replyState);
// The final picture's width-to-height ratio from a picture stored for an
// image: width / (height / progress) for a progress above 0; none otherwise.
std::optional<double> aspectRatioFromPicture(const models::GeneratedImage& image, ui::Size pictureSize);

ui::Node GeneratedImagesView(const std::vector<models::GeneratedImage>& generatedImages);

}  // namespace zorb::conversation::reply
