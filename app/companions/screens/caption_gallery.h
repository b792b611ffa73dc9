// Still pictures of the clip captions for the screen gallery: the captions
// and microphone switches on and off, and frames of a clip with a short and
// a wrapping caption burned in by the caption renderer.
//
// Declarative nodes; built on the main loop.
//
//   Node screen = clipCaptionsGalleryScreen();
#pragma once

#include "platform/ui/declarative/node.h"

namespace zorb::companions {

ui::Node clipCaptionsGalleryScreen();

}  // namespace zorb::companions
