// ChatTranscriptParts: what the chat screen's transcripts (the chat's, the
// companions page's and the shared conversation's) are made with besides
// the chat's own models: the user messages' attachment store, the replies'
// action bars' stores and image pipeline, the keyboard they follow, the
// settings they watch, and who hears of each transcript made.
//
// A plain value filled by the composition root and copied into the chat
// screen's makers; main loop only.
//
//   ChatTranscriptParts transcripts;
//   transcripts.assets = chatParts->assets;
//   transcripts.keyboard = [tracker] { return tracker; };
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/image/image_request.h"
#include "platform/runtime/cancellable.h"

namespace zorb::chat {
class AssetsManager;
}
namespace zorb::conversation {
class ConversationViewController;
struct KeyboardChanges;
class PictureSaver;
class TTFTTable;
}  // namespace zorb::conversation
namespace zorb::image {
class ImageLoader;
}

namespace zorb::root {

struct ChatTranscriptParts {
  // The app's attachment store, which the transcripts' user messages show
  // their pictures from.
  std::shared_ptr<chat::AssetsManager> assets;
  // The replies' action bars: where they keep the times to the first token
  // (none: shown, not kept) and the saver their generated pictures go to
  // (none: not saved).
  std::shared_ptr<conversation::TTFTTable> ttft;
  std::shared_ptr<conversation::PictureSaver> pictureSaver;
  // And the image pipeline they load those pictures through, read when a
  // transcript is made (none: not saved), with the signed-in user's
  // request for a picture's address (none: the picture is skipped).
  std::function<std::shared_ptr<image::ImageLoader>()> images;
  std::function<std::optional<image::ImageRequest>(const std::string& url)> imageRequest;
  // The favicon service of the replies' source chips (empty: blank icons).
  std::string faviconOrigin;
  // The window's keyboard tracker, read when a transcript is made; none:
  // the transcripts do not follow the keyboard.
  std::function<std::shared_ptr<conversation::KeyboardChanges>()> keyboard;
  // Called with each transcript made (the top bar's height goes to it).
  std::function<void(const std::shared_ptr<conversation::ConversationViewController>&)> transcriptMade;
  // Every change of the user's settings, for the transcript's presence;
  // none: not followed.
  std::function<runtime::Cancellable(std::function<void()> changed)> observeSettings;
};

}  // namespace zorb::root
