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

#include <vector>

#include "app/imagegen/feed/feed_screens.h"
#include "platform/ui/declarative/node.h"
#include "platform/ui/testing/sample_screen.h"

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
ui::Node libraryScreen(int count, bool generating, const SamplePictures& pictures = {});
ui::Node libraryEmptyGalleryScreen(const SamplePictures& pictures = {});
ui::Node libraryOneGalleryScreen(const SamplePictures& pictures = {});
ui::Node libraryManyGalleryScreen(const SamplePictures& pictures = {});
ui::Node libraryGeneratingGalleryScreen(const SamplePictures& pictures = {});

// This folder's review samples, in the order the review shows them.
std::vector<ui::SampleScreen> librarySampleScreens(const SamplePictures& pictures);

}  // namespace zorb::imagegen
