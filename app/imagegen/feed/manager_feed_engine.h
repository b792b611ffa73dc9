// ManagerFeedEngine: the feed's view of the real image generation engine,
// and the initial feed's services made from it.
//
// `photoAssetIDToLumoraImage` is kept here until the engine holds that map
// itself (then this adapter hands out the engine's).
//
// Threading: main loop only. Ownership: the feed screen's owner keeps it
// next to the engine, which must outlive it.
//
//   ManagerFeedEngine engine(manager, [&] { return environment.assetsServer; });
//   LumoraFeedViewController feed(loop, engine, engine.initialFeedServices(...), services);
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/imagegen/engine/image_generation_manager.h"
#include "app/imagegen/feed/feed_engine.h"
#include "app/imagegen/feed/lumora_initial_feed.h"

namespace zorb::imagegen {

class ManagerFeedEngine final : public FeedEngine {
 public:
  ManagerFeedEngine(ImageGenerationManager& manager, std::function<std::string()> assetsServer)
      : manager_(manager), assetsServer_(std::move(assetsServer)) {}

  const std::map<std::string, LumoraPrompt>& requestIDToPrompt() const override {
    return manager_.feed().requestIDToPrompt();
  }
  std::set<std::string>& discardedPromptRequestIDs() override { return manager_.feed().discardedPromptRequestIDs(); }
  void setLastPrompt(const std::optional<LumoraPrompt>& prompt) override {
    if (prompt) {
      manager_.feed().updateLastPrompt(*prompt);
    } else {
      manager_.feed().clearLastPrompt();
    }
  }
  std::optional<LumoraPrompt> lastPrompt() const override { return manager_.feed().lastPrompt(); }
  void sendSettingsUpdate() override { manager_.feed().sendSettingsUpdate(); }
  std::map<std::string, LumoraImage>& photoAssetIDToLumoraImage() override { return photoAssetIDToLumoraImage_; }
  const std::vector<LumoraPost>& savedPosts() const override { return manager_.posts().savedPosts(); }
  std::string assetsServer() const override { return assetsServer_ ? assetsServer_() : std::string(); }

  // The listing and picture loader of the engine, with the caller's rest.
  // `listed`, when given, runs after each listing's answer, before the
  // initial feed gets it.
  LumoraInitialFeed::Services initialFeedServices(LumoraInitialFeed::Services rest,
                                                  std::function<void()> listed = {});

 private:
  ImageGenerationManager& manager_;
  std::function<std::string()> assetsServer_;
  std::map<std::string, LumoraImage> photoAssetIDToLumoraImage_;
};

}  // namespace zorb::imagegen
