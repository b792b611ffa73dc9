// FeedEngine: what the feed screen reads and changes of the image
// generation engine: the prompt bookkeeping, the current prompt, the
// settings update, the media items made from camera-roll photos, the saved
// posts and the asset-server address.
//
// A narrow interface so that the feed's logic runs against the real engine
// (ManagerFeedEngine) and against small fakes alike.
//
// Threading: main loop only.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/models/imagegen/lumora_image.h"
#include "app/models/imagegen/lumora_post.h"
#include "app/models/imagegen/lumora_prompt.h"

namespace zorb::imagegen {

class FeedEngine {
 public:
  virtual ~FeedEngine() = default;

  virtual const std::map<std::string, LumoraPrompt>& requestIDToPrompt() const = 0;
  virtual std::set<std::string>& discardedPromptRequestIDs() = 0;
  // Sets or clears the engine's current prompt.
  virtual void setLastPrompt(const std::optional<LumoraPrompt>& prompt) = 0;
  virtual std::optional<LumoraPrompt> lastPrompt() const = 0;
  // Reports the row count and the current prompt to the server.
  virtual void sendSettingsUpdate() = 0;
  // Photo-library asset identifier to the media item uploaded for it.
  virtual std::map<std::string, LumoraImage>& photoAssetIDToLumoraImage() = 0;
  virtual const std::vector<LumoraPost>& savedPosts() const = 0;
  // The upload asset server's base address (the `main` group's `assetsServer`).
  virtual std::string assetsServer() const = 0;

  // The first request id whose prompt has `localID`, in request-id order.
  std::optional<std::string> requestIDForPrompt(const std::string& localID) const {
    for (const auto& [requestID, prompt] : requestIDToPrompt()) {
      if (prompt.localID == localID) return requestID;
    }
    return std::nullopt;
  }
};

}  // namespace zorb::imagegen
