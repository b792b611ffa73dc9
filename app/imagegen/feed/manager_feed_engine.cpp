#include "app/imagegen/feed/manager_feed_engine.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace zorb::imagegen {

namespace {

// The feed may ask for a page while the app that owns the manager is being
// torn down: a request that starts once the manager is gone fails at once.
runtime::Task<backend::CallOutcome<LumoraInitialFeed::Page>> listThen(std::weak_ptr<void> engine,
                                                                     ImageGenerationManager* manager,
                                                                     std::function<void()> listed,
                                                                     std::int32_t size,
                                                                     std::optional<std::string> cursor,
                                                                     MediaPostFilter filter) {
  if (engine.expired()) co_return backend::BackendError(std::string("the image generation manager is gone"));
  auto outcome = co_await manager->posts().listMediaPosts(size, std::move(cursor), std::move(filter));
  if (listed) listed();
  co_return outcome;
}

}  // namespace

LumoraInitialFeed::Services ManagerFeedEngine::initialFeedServices(LumoraInitialFeed::Services rest,
                                                                   std::function<void()> listed) {
  ImageGenerationManager* manager = &manager_;
  std::weak_ptr<void> engine = manager_.lifetime();
  rest.listMediaPosts = [engine, manager, listed](std::int32_t size, std::optional<std::string> cursor,
                                                  MediaPostFilter filter) {
    return listThen(engine, manager, listed, size, std::move(cursor), std::move(filter));
  };
  rest.loadImage = [manager](LumoraImage item) { return manager->sharing().loadImageAsync(std::move(item)); };
  return rest;
}

}  // namespace zorb::imagegen
