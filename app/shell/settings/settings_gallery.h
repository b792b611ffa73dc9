// The settings list's pages in fixed states, over a user manager whose
// stored settings live in a temporary folder (no server), for the screen
// gallery (the list itself is drawn from the app, as its sheet).
//
// Built on the main loop; the shared state is made on first use and kept
// for the program's life.
//
//   Node page = dataControlsGalleryScreen();
#pragma once

#include "platform/ui/declarative/node.h"

namespace zorb::shell::settings {

// Data controls with the memory and export rows (the app draws the page
// with the rows its flags give, inside its sheet).
ui::Node dataControlsGalleryScreen();
// Kids mode on and locked on a device with biometrics; kids mode off.
ui::Node kidsModeLockedGalleryScreen();
ui::Node kidsModeOffGalleryScreen();
// Companions on, with the notifications row.
ui::Node companionsGalleryScreen();
// Customize Zorb on, with Custom chosen among three presets.
ui::Node customizeZorbGalleryScreen();
// Shared links with none shared yet.
ui::Node sharedLinksEmptyGalleryScreen();
// The debug sheet with the built-in servers, and with a custom environment.
ui::Node debugOffGalleryScreen();
ui::Node debugOnGalleryScreen();
// The instructions editor empty (its placeholder) and full (the counter red).
ui::Node instructionsEditorGalleryScreen();

}  // namespace zorb::shell::settings
