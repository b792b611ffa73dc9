// Still pictures of the companions page's pieces for the screen gallery:
// the download overlay (with and without a companion being opened), the
// blurred background of the last companion, and the clip share sheet's
// Save button idle, exporting (with its progress) and ready.
//
// Declarative nodes; built on the main loop.
//
//   Node screen = companionDownloadOverlayGalleryScreen();
#pragma once

#include "platform/ui/declarative/node.h"

namespace zorb::companions {

ui::Node companionDownloadOverlayGalleryScreen();
ui::Node companionDownloadOverlayBlackGalleryScreen();
ui::Node companionBackgroundGalleryScreen();
ui::Node clipShareSaveButtonGalleryScreen();

// The companions page: the grid over the last companion's background, a
// companion's assets downloading, and a companion conversation.
ui::Node companionsPageGridGalleryScreen();
ui::Node companionsPageDownloadingGalleryScreen();
ui::Node companionsPageConversationGalleryScreen();

}  // namespace zorb::companions
