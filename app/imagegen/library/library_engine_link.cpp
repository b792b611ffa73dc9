#include "app/imagegen/library/library_engine_link.h"

#include "platform/runtime/task_handle.h"

namespace zorb::imagegen {

namespace {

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

void LibraryEngineLink::attach(const std::shared_ptr<LumoraLibraryView>& view) {
  std::weak_ptr<LumoraLibraryView> weak = view;
  subscription_ = posts_.savedPostsUpdated.sink([weak](const std::vector<LumoraPost>&) {
    if (auto v = weak.lock()) v->savedPostsChanged();
  });
}

}  // namespace zorb::imagegen
