// LumoraImageEditConversation: the turns of the editing conversation kept
// for one picture: each turn's message id, whether it is the user's, its
// text, the reply's aspect ratio and pictures, the chat message behind it and
// whether the reply has finished streaming.
//
// Plain value.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/models/generated_image.h"
#include "app/models/message.h"

namespace zorb::imagegen {

struct LumoraImageEditConversation {
  struct ImageEditMessage {
    std::string messageLocalID;
    bool isUser = false;
    std::string text;
    std::optional<double> aspectRatio;
    std::vector<models::GeneratedImage> generatedImages;
    models::Message message;
    bool isFinished = false;
  };
  std::vector<ImageEditMessage> messages;
};

}  // namespace zorb::imagegen
