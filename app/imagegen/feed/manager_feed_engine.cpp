#include "app/imagegen/feed/manager_feed_engine.h"

#include <optional>
#include <string>
#include <utility>

#include "zorb_api/media.pb.h"

namespace zorb::imagegen {

namespace {

runtime::Task<backend::CallOutcome<LumoraInitialFeed::Page>> listThen(ImageGenerationManager* manager,
                                                                     std::function<void()> listed,
                                                                     std::int32_t size,
                                                                     std::optional<std::string> cursor,
                                                                     zorb_api::ListMediaPostsFilter filter) {
  auto outcome = co_await manager->posts().listMediaPosts(size, std::move(cursor), std::move(filter));
  listed();
  co_return outcome;
}

}  // namespace

LumoraInitialFeed::Services ManagerFeedEngine::initialFeedServices(LumoraInitialFeed::Services rest,
                                                                   std::function<void()> listed) {
  ImageGenerationManager* manager = &manager_;
  if (listed) {
    rest.listMediaPosts = [manager, listed](std::int32_t size, std::optional<std::string> cursor,
                                            zorb_api::ListMediaPostsFilter filter) {
      return listThen(manager, listed, size, std::move(cursor), std::move(filter));
    };
  } else {
    rest.listMediaPosts = [manager](std::int32_t size, std::optional<std::string> cursor,
                                    zorb_api::ListMediaPostsFilter filter) {
      return manager->posts().listMediaPosts(size, std::move(cursor), std::move(filter));
    };
  }
  rest.loadImage = [manager](LumoraImage item) { return manager->loadImageAsync(std::move(item)); };
  return rest;
}

}  // namespace zorb::imagegen
