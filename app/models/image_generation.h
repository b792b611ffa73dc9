// ImageGeneration: one image generated in a chat, as the image gallery lists
// it, with its decoded image kept in memory once loaded.
//
// Plain value; identity is the conversation id followed by the image URL.
//
//   ImageGeneration g{.conversationID = "c", .imageURL = "https://i"};
//   g.promptText();
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/models/date.h"
#include "app/models/platform_image.h"

namespace zorb::models {

struct ImageGeneration {
  std::string conversationID;
  std::string imageURL;
  std::string imageQuery;
  std::string assistantMessage;
  std::optional<Date> createTime;
  std::shared_ptr<const PlatformImage> cachedImage;

  std::string id() const { return conversationID + imageURL; }

  // The assistant message without a leading "I generated images with the
  // prompt:" (exact, case-sensitive; the space after the colon stays).
  std::string promptText() const {
    static constexpr std::string_view kPrefix = "I generated images with the prompt:";
    if (assistantMessage.starts_with(kPrefix)) return assistantMessage.substr(kPrefix.size());
    return assistantMessage;
  }
};

}  // namespace zorb::models
