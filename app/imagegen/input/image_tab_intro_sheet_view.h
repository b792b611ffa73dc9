// ImageTabIntroSheetView: the tall sheet that introduces the image and video
// tab: a preview picture filling the top with a round close button, a small
// upper-cased badge, the title and description over a bottom blur, and one
// full-width call to action. It keeps no state: the texts, the picture and
// the action come from the host, which presents it dark with a corner
// radius of 36 and one detent of 720 points. The close button runs
// `dismiss`; the call to action runs `action` only.
//
// Declarative node; built on the main loop.
//
//   Node sheet = ImageTabIntroSheetView({.dismiss = close, .action = tryItOut});
#pragma once

#include <functional>
#include <string>

#include "app/conversation/screen/image_tab_intro_content.h"
#include "platform/ui/declarative/node.h"

namespace zorb::imagegen {

using ImageTabIntroSheet = conversation::screen::ImageTabIntroContent;

ui::Node ImageTabIntroSheetView(ImageTabIntroSheet sheet);
// The sheet in a known appearance.
ui::Node ImageTabIntroSheetBody(const ImageTabIntroSheet& sheet, bool dark);

}  // namespace zorb::imagegen
