/*
 * Fills in a library screen's services with closures over the engine and passes the engine's list
 * changes on to the screen. The closures hold plain pointers, so the engine and this link must
 * outlive the screen's use of them. List changes travel the other way, through one subscription
 * that holds the screen weakly.
 */
#include "app/imagegen/library/library_engine_link.h"

#include "app/imagegen/engine/image_generation_manager.h"
#include "app/imagegen/engine/lumora_media_posts.h"
#include "platform/runtime/task_handle.h"

namespace zorb::imagegen {

namespace {

// Both parameters are copied into the coroutine, so `done` survives the caller's return; it runs
// only after the page load has finished.
runtime::Task<void> loadMore(LumoraMediaPosts* posts, std::function<void()> done) {
  co_await posts->loadMoreSavedPosts();
  done();
}

}  // namespace

LibraryEngineLink::LibraryEngineLink(runtime::MainLoop& loop, LumoraMediaPosts& posts) : loop_(loop), posts_(posts) {}

LumoraLibraryView::Services LibraryEngineLink::services(ui::Timeline& timeline) {
  LumoraLibraryView::Services services;
  services.timeline = &timeline;
  services.savedPosts = [this]() -> const std::vector<LumoraPost>& { return posts_.savedPosts(); };
  services.loadMoreSavedPosts = [this](std::function<void()> done) {
    runtime::spawnDetached(loop_, loadMore(&posts_, std::move(done)));
  };
  return services;
}

LumoraLibraryView::Services LibraryEngineLink::services(ui::Timeline& timeline, ImageGenerationManager& manager,
                                                        std::shared_ptr<MediaTileEngine> engine) {
  LumoraLibraryView::Services s = services(timeline);
  ImageGenerationManager* m = &manager;
  s.picture = [m](const LumoraImage& item) -> std::optional<ui::Image> {
    return item.imageURL ? m->urlToImage().find(*item.imageURL) : std::nullopt;
  };
  s.loadVideo = [m](const LumoraImage& item, std::function<void(std::optional<std::string>)> done) {
    if (!item.videoURL) return done(std::nullopt);
    std::optional<std::string> postID;
    // The ID is dereferenced unchecked, so it is read only when there is an associated post.
    if (item.associatedPost) postID = *item.associatedPostID();
    m->media().loadVideo(*item.videoURL, postID, std::move(done));
  };
  s.like = [m](const LumoraImage& item) { m->posts().saveImage(item, false); };
  s.unlike = [m](const LumoraImage& item) { m->posts().unsaveImage(item); };
  s.engine = engine;
  // The move must follow the copy into the services above; the link keeps the engine until it is
  // destroyed.
  engines_.push_back(std::move(engine));
  auto tiles = std::make_shared<MediaTileServices>();
  tiles->timeline = &timeline;
  tiles->makePlayer = DecodedVideoPlayer::factory(timeline);
  s.tiles = std::move(tiles);
  return s;
}

void LibraryEngineLink::attach(const std::shared_ptr<LumoraLibraryView>& view) {
  loop_.assertCurrent();
  std::weak_ptr<LumoraLibraryView> weak = view;
  // A second attach replaces this subscription, so one view at a time is told.
  subscription_ = posts_.savedPostsUpdated.sink([weak](const std::vector<LumoraPost>&) {
    if (auto v = weak.lock()) v->savedPostsChanged();
  });
}

}  // namespace zorb::imagegen
