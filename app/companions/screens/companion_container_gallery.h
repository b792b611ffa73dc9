// Still pictures of the companions page's pieces for the screen gallery:
// the download overlay (with and without a companion being opened), the
// blurred background of the last companion, and the clip share sheet's
// Save button idle, exporting (with its progress) and ready.
//
// Declarative nodes; built on the main loop.
//
//   Node screen = companionDownloadOverlayGalleryScreen();
#pragma once

#include <functional>
#include <vector>

#include "app/companions/config/avatar_config.h"
#include "platform/ui/declarative/node.h"
#include "platform/ui/testing/sample_screen.h"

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

// The same page for a given companion over a given grid, its download at
// `downloadProgress`.
enum class CompanionsPageState { grid, downloading, conversation };
ui::Node companionsPageScreen(CompanionsPageState state, AvatarCharacter companion, std::function<ui::Node()> grid,
                              double downloadProgress);

// This folder's review samples, in the order the review shows them.
std::vector<ui::SampleScreen> companionSampleScreens();

}  // namespace zorb::companions
