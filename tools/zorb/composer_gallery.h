// The toolbar's rows the render review draws as samples, over an input bar
// of their own, until the toolbar's scene draws them from the app: the
// follow-up rows, the preset row, the typeahead row and the supplementary
// panel.
//
// Built on the UI thread.
//
//   GalleryScreen{"toolbar-presets-sample", toolbarPresetsScreen};
#pragma once

#include "platform/ui/declarative/node.h"

namespace zorb::tools {

// The follow-up rows above the bar: with the steering chip, chips alone,
// the steering chip alone (three rows at once, which the app never shows).
ui::Node toolbarFollowUpsScreen();
// The preset row of an empty chat over the bar, with the companion tile.
ui::Node toolbarPresetsScreen();
// The typeahead row over the bar while typing.
ui::Node toolbarTypeaheadsScreen();
// The supplementary panel open over the bar, recent photos expanded.
ui::Node toolbarSupplementaryScreen();

}  // namespace zorb::tools
