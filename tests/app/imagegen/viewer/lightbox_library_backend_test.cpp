// The library on the real engine against the development backend on
// loopback: it removes a favourite on the server only once its unfavourite
// sheet is confirmed, and a picture it opens while the feed's connection is
// closed opens it to ask for the pictures of its prompt.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "app/imagegen/engine/image_generation_manager.h"
#include "app/imagegen/library/library_engine_link.h"
#include "app/imagegen/library/media_tile_engine_link.h"
#include "app/imagegen/viewer/lightbox_backend_fixture.h"
#include "app/imagegen/viewer/unfavorite_confirmation_sheet_view.h"
#include "platform/websocket/scripted_web_socket.h"

namespace zorb::imagegen {
namespace {

// The library screen as the app assembles it: its tiles' unfavourite asks
// with the viewer's sheet, which the screen presents.
class LibraryHost final : public ui::ViewController {
 public:
  std::string className() const override { return "LumoraLibraryViewController"; }
  void show(std::shared_ptr<ui::View> view) { setView(std::move(view)); }
};

TEST_F(LightboxBackendTest, TheLibraryRemovesAFavouriteOnTheServerOnlyOnceTheSheetIsConfirmed) {
  LumoraMediaPosts& posts = manager_->posts();
  const LumoraImage item = picture();
  posts.saveImage(item, false);
  ASSERT_TRUE(runUntil([&] { return posts.savedPosts().size() == 1 && posts.savedPosts()[0].post.has_value(); }));

  LibraryEngineLink libraries(loop_, posts);
  auto services = libraries.services(timeline_, *manager_, std::make_shared<EngineMediaTileEngine>(loop_, *manager_));
  auto host = std::make_shared<LibraryHost>();
  services.confirmUnfavorite = [&host](std::function<void()> confirmed) {
    presentUnfavoriteSheet(*host, std::move(confirmed));
  };
  auto library = std::make_shared<LumoraLibraryView>(std::move(services));
  host->show(library);
  libraries.attach(library);
  window_->setRootViewController(host);
  window_->layoutIfNeeded();
  library->savedPostsChanged();

  auto reloaded = [&] {
    bool done = false;
    runtime::spawnDetached(loop_, [](LumoraMediaPosts& p, bool& d) -> runtime::Task<void> {
      co_await p.reloadSavedPosts();
      d = true;
    }(posts, done));
    return runUntil([&] { return done; });
  };
  const LumoraImage saved = posts.savedPosts()[0].image;
  // Cancel leaves the favourite, here and on the server.
  library->unlikeImage(saved);
  ASSERT_TRUE(runUntil([&] { return host->presentedViewController() != nullptr; }));
  ui::View* cancel = findId("cancel", window_.get());
  ASSERT_TRUE(cancel);
  tapView(*cancel);
  ASSERT_TRUE(runUntil([&] { return host->presentedViewController() == nullptr; }));
  ASSERT_TRUE(reloaded());
  EXPECT_EQ(posts.savedPosts().size(), 1u);

  // Remove takes it off the server: a fresh page from the server has none.
  library->unlikeImage(posts.savedPosts()[0].image);
  ASSERT_TRUE(runUntil([&] { return host->presentedViewController() != nullptr; }));
  ui::View* remove = findId("remove", window_.get());
  ASSERT_TRUE(remove);
  tapView(*remove);
  ASSERT_TRUE(runUntil([&] { return posts.savedPosts().empty(); }));
  ASSERT_TRUE(reloaded());
  EXPECT_TRUE(posts.savedPosts().empty());
  EXPECT_TRUE(library->visibleViews().empty());
  window_->setRootViewController(nullptr);
}

// The feed closes its connection when its page goes; the library opens its
// viewers over it. The viewer's row under the picture pulses until the
// pictures of its prompt come, so the viewer opens the connection to ask
// for them (the feed's socket is scripted here: the test plays its server).
TEST_F(LightboxBackendTest, APictureOpenedWhileTheFeedIsClosedOpensItToAskForThePicturesOfItsPrompt) {
  ASSERT_NE(manager_->feed().isConnected.value(), ImageGenerationConnectionState::connected);
  const std::size_t before = sockets_->count();
  open(picture(), services());
  ASSERT_EQ(lightbox_->prompts().sections().size(), 1u);
  ASSERT_TRUE(runUntil([&] { return sockets_->count() > before && sockets_->latest()->connects > 0; },
                       std::chrono::seconds(5)))
      << "the viewer opened no connection to ask for its prompt's pictures";
  auto feed = sockets_->latest();
  feed->deliver(websocket::WebSocketEvent::Connected{});
  auto asked = [&] {
    return std::any_of(feed->written.begin(), feed->written.end(),
                       [](const std::string& frame) { return frame.find("a heron in the reeds") != std::string::npos; });
  };
  EXPECT_TRUE(runUntil(asked, std::chrono::seconds(5))) << "connected, the viewer asked for nothing";
}

}  // namespace
}  // namespace zorb::imagegen
