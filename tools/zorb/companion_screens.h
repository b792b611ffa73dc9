// The companion puppet of the render review (companionPuppetGalleryScreen)
// on the build's engine plug-in and character resources, unless
// ZORB_COMPANION_ENGINE and ZORB_COMPANION_RESOURCES name others.
//
// Runs on the calling thread.
//   ui::Node screen = companionPuppetScreen();
#pragma once

#include "app/companions/screens/companion_puppet_gallery.h"

namespace zorb::tools {

// The engine plug-in and resources the puppet is drawn with.
companions::PuppetEngine builtPuppetEngine();

ui::Node companionPuppetScreen();

}  // namespace zorb::tools
