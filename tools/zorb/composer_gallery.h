// Input-bar states the render review draws without running the app: the
// chips of a composition with every kind of upload failure, the add menu
// over the bar, an anonymous user's bar with the terms line, and the
// microphone sheet; the model menu open over the bar.
//
// Built on the UI thread.
//
//   GalleryScreen{"composer-chips", composerChipsScreen};
#pragma once

#include "platform/ui/declarative/node.h"

namespace zorb::tools {

ui::Node composerChipsScreen();
ui::Node composerMenusScreen();
// The input bar with the model menu open over it, on the development list.
ui::Node composerModelMenuScreen();
// The follow-up rows above the bar: with the steering chip, chips alone,
// the steering chip alone.
ui::Node toolbarFollowUpsScreen();
// The preset row of an empty chat over the bar, with the companion tile.
ui::Node toolbarPresetsScreen();
// The typeahead row over the bar while typing.
ui::Node toolbarTypeaheadsScreen();
// The supplementary panel open over the bar, recent photos expanded.
ui::Node toolbarSupplementaryScreen();

}  // namespace zorb::tools
