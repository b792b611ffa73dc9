// ChatPageContentParts: what the chat page's content (the root content
// controller around the chat screen) reaches: the shared conversation
// screen's own chat view model, the web address its share links go under
// and its alerts; the share hand-off's folder and attachment store and the
// scene's activity it waits on; where dismissed announcements are kept;
// and what the image tab's intro is offered after.
//
// A plain value filled by the composition root; main loop only.
//
//   ChatPageContentParts content;
//   content.webBase = "https://" + webHost;
//   content.sharedFilesFolder = folder;
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/models/message_attachment.h"
#include "platform/runtime/publisher.h"

namespace zorb::appui {
class AlertPresenter;
}
namespace zorb::chat {
class ChatViewModel;
}
namespace zorb::conversation::screen {
class WhatsNewDismissals;
}

namespace zorb::root {

struct ChatPageContentParts {
  // Required: the shared conversation screen's own chat view model, the
  // web address its share links go under ("https://" and the web host) and
  // its alerts and share sheet.
  std::function<std::shared_ptr<chat::ChatViewModel>()> makePrivateChat;
  std::string webBase;
  std::shared_ptr<const appui::AlertPresenter> alerts;
  // Required: the folder the share hand-off's files are kept in (the app
  // copies them there out of the app group's transfer folder) and the
  // attachment store's `addAttachments`, which takes the shared files and
  // pictures as the composer's attachments.
  std::filesystem::path sharedFilesFolder;
  std::function<void(const std::vector<models::MessageAttachment>&)> addAttachments;
  // The scene's activity, now and at each change; none: the share
  // hand-off is applied at once.
  std::optional<runtime::Publisher<bool>> sceneActive;
  // Where dismissed announcements are kept; none: in memory only.
  std::shared_ptr<conversation::screen::WhatsNewDismissals> whatsNewDismissals;
  // What the image tab's intro is offered after besides the user's stored
  // settings: the remote number of openings (none: the default) and
  // whether the push prompt has its alert up (none: never).
  std::function<std::optional<int>()> lumoraOpeningsParameter;
  std::function<bool()> isPushAlertPresented;
};

}  // namespace zorb::root
