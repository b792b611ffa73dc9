// LibraryEngineLink: connects a library screen to the engine's saved media:
// the screen reads the engine's saved list, asks the engine for the next
// page (a main-loop task), and is told of every new list the engine
// publishes.
//
// Lives on the main loop. The link must outlive neither the engine's posts
// nor the screen's use of the services it hands out; its subscription ends
// with it.
//
//   LibraryEngineLink link(loop, manager.posts());
//   auto library = std::make_shared<LumoraLibraryView>(link.services(timeline));
//   link.attach(library);
#pragma once

#include <memory>
#include <vector>

#include "app/imagegen/library/lumora_library_view.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/main_loop.h"

namespace zorb::imagegen {

class ImageGenerationManager;
class LumoraMediaPosts;

class LibraryEngineLink {
 public:
  LibraryEngineLink(runtime::MainLoop& loop, LumoraMediaPosts& posts);

  // Saved list and paging from the engine; the rest is the caller's to set.
  LumoraLibraryView::Services services(ui::Timeline& timeline);
  // The same, with the tiles answered by `manager`: pictures from its cache,
  // videos from its downloads (played on `timeline`), favourites added and
  // removed through its posts, and `engine` for the tiles' toasts and shares.
  LumoraLibraryView::Services services(ui::Timeline& timeline, ImageGenerationManager& manager,
                                       std::shared_ptr<MediaTileEngine> engine);
  // Tells `view` of every list the engine publishes from now on.
  void attach(const std::shared_ptr<LumoraLibraryView>& view);

 private:
  runtime::MainLoop& loop_;
  LumoraMediaPosts& posts_;
  runtime::Cancellable subscription_;
  // Kept for the tiles, which hold them weakly.
  std::vector<std::shared_ptr<MediaTileEngine>> engines_;
};

}  // namespace zorb::imagegen
