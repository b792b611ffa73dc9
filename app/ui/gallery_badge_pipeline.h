// The image pipeline of the review screens, whose logo, avatar and banner
// addresses name no server. Each request is answered with a small picture
// drawn for its address (a disc, or with `round` false the whole square, in
// a colour of the address and crossed by a lighter band), encoded as PNG
// and decoded again as a downloaded picture is, so the screens show real
// pictures through the app's own decoding. An address with "/banners/" in
// it gets a picture three times as wide as high, the shape of a profile
// banner.
//
// Pure: the same address always gives the same picture; any thread.
//
//   content.environment(appui::AppEnvironment::imagePipeline(), appui::galleryBadgePipeline());
#pragma once

#include "app/ui/lazy_image.h"

namespace zorb::appui {

// Answers every request at once, with a picture `pixels` square shown at
// twice the pixel density of a point.
ImagePipeline galleryBadgePipeline(int pixels = 64, bool round = true);

}  // namespace zorb::appui
