// A feed engine of plain maps, recording what the feed asks of it.
#pragma once

#include "app/imagegen/feed/feed_engine.h"

namespace zorb::imagegen::testing {

class FakeFeedEngine : public FeedEngine {
 public:
  const std::map<std::string, LumoraPrompt>& requestIDToPrompt() const override { return requests; }
  std::set<std::string>& discardedPromptRequestIDs() override { return discarded; }
  void setLastPrompt(const std::optional<LumoraPrompt>& prompt) override { last = prompt; }
  std::optional<LumoraPrompt> lastPrompt() const override { return last; }
  void sendSettingsUpdate() override { ++settingsUpdates; }
  std::map<std::string, LumoraImage>& photoAssetIDToLumoraImage() override { return photoItems; }
  const std::vector<LumoraPost>& savedPosts() const override { return saved; }
  std::string assetsServer() const override { return "https://assets.zorb.dev"; }

  std::map<std::string, LumoraPrompt> requests;
  std::set<std::string> discarded;
  std::optional<LumoraPrompt> last;
  int settingsUpdates = 0;
  std::map<std::string, LumoraImage> photoItems;
  std::vector<LumoraPost> saved;
};

}  // namespace zorb::imagegen::testing
