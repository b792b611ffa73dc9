// The share extension's hand-off to the chat screen: the items it passed
// (web links, texts, files, pictures) become a fresh composition in a new
// conversation. The last text or web link is the composition's text; files
// and pictures become attachments in item order.
//
// A file is taken only when it is a regular file inside the folder the
// hand-off's files are kept in (the path resolved, links followed): any
// other path (a crafted hand-off naming a private file, a folder, a missing
// file) is refused with a clear message and never attached or uploaded.
// The log line names kinds and counts only, never the shared text, links
// or paths.
//
// Pure functions; `applySharedContent` runs on the main loop.
//
//   auto shared = compositionFromSharedContent(items, transferFolder, newID);
//   if (!shared.refused.empty()) alert(shared.refused.front());
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/models/composition.h"
#include "app/models/message_attachment.h"
#include "app/models/share_content_representation.h"

namespace zorb::chat {
class ChatViewModel;
}

namespace zorb::conversation {

struct SharedContentComposition {
  models::Composition composition;
  // Files and pictures to attach and upload, in item order.
  std::vector<models::MessageAttachment> attachments;
  // One message per refused file, for the user.
  std::vector<std::string> refused;
};

// The message shown for a file that is not taken.
inline constexpr const char* kRefusedSharedFileMessage =
    "A shared file could not be attached: only files handed over by the share extension can be added.";

SharedContentComposition compositionFromSharedContent(const std::vector<models::ShareContentRepresentation>& items,
                                                      const std::filesystem::path& transferFolder,
                                                      const std::function<std::string()>& newID);

// "3 items: 1 text, 1 link, 1 file, 0 images, 0 unhandled".
std::string describeSharedContent(const std::vector<models::ShareContentRepresentation>& items);

// Whether `url` (a file URL or a plain path) names a regular file inside
// `folder`.
bool isFileInsideFolder(const std::string& url, const std::filesystem::path& folder);

// The hand-off on the chat screen: logs the kinds, starts a new
// conversation, puts the composition with its attachments in the composer
// and its text in the field, and hands the attachments to `addAttachments`
// (the attachment store, which loads and uploads them; none: they are
// neither loaded nor uploaded). Returns the refused files' messages.
std::vector<std::string> applySharedContent(chat::ChatViewModel& chat,
                                            const std::vector<models::ShareContentRepresentation>& items,
                                            const std::filesystem::path& transferFolder,
                                            const std::function<void(const std::vector<models::MessageAttachment>&)>&
                                                addAttachments);

}  // namespace zorb::conversation
