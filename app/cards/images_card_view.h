// ImagesCardView: an image-search answer card: one image as a single tile at
// its own proportions (the width less 16 points each side), several (or
// none) as a horizontally scrolling strip of tiles `imageWidth` (120 points
// scaled with the text size) by 160, with 16 points around the strip.
// Every tile loads the item's `original` picture through the app's image
// pipeline (the environment's), shows the system background until it
// arrives (also when it fails or the address is no URL), is clipped to a
// rounded rectangle of radius 12 with a white hairline border, and opens
// the item's `link` when tapped.
//
// Only http and https links open: the page address comes from the server,
// and any other scheme would open another app. A single image whose size is
// not a positive finite ratio (a height of 0) is laid out square.
//
// Built on the main loop.
//
//   Node node = ImagesCardView(card, *card.payloadAs<ImagesCard>());
#pragma once

#include <string>

#include "app/cards/images_card.h"
#include "app/models/zorb_card.h"
#include "platform/ui/declarative/node.h"

namespace zorb::cards {

ui::Node ImagesCardView(models::ZorbCard zorbCard, ImagesCard imagesCard);

// Whether a tap opens `link`: an http or https URL.
bool isOpenableLink(const std::string& link);

// The single tile's width over height: the original's, or 1 when that is
// not a positive finite number.
double singleTileAspectRatio(const ImageItem& item);

}  // namespace zorb::cards
