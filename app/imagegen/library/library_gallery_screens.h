// The image library's screens for the render review, with sample media:
// the round buttons, the toasts (each kind, above an input row), the
// library button in each of its states, the share sheet (destination sets,
// "More" on its own row, the copy row's states; always dark) and the chat
// image gallery (mixed heights, loading and failed tiles).
//
// Declarative nodes; built on the main loop.
//
//   ui::Node screen = imageToastsGalleryScreen();
#pragma once

#include "platform/ui/declarative/node.h"

namespace zorb::imagegen {

ui::Node imageButtonsGalleryScreen();
// Media tiles: placeholder, moderated, liked and each pill face.
ui::Node mediaTilesGalleryScreen();
ui::Node imageToastsGalleryScreen();
ui::Node libraryButtonGalleryScreen();
ui::Node mediaShareSheetGalleryScreen();
ui::Node chatImageGalleryScreen();
// The library screen with `count` saved items (0: empty); with
// `generating`, the newest has a video 37 % made.
ui::Node libraryScreen(int count, bool generating);
ui::Node libraryEmptyGalleryScreen();
ui::Node libraryOneGalleryScreen();
ui::Node libraryManyGalleryScreen();
ui::Node libraryGeneratingGalleryScreen();

}  // namespace zorb::imagegen
