/*
 * Turns the share extension's items into a composition plus a list of refusals, then puts the
 * result into a new conversation. Sorting the items touches no chat state, though it does consult
 * the file system for each file. Only the last step drives the chat: it logs the kinds, starts the
 * conversation, then fills the composer and finally passes the attachments on.
 */
#include "app/conversation/container/shared_content_handoff.h"

#include <system_error>

#include "app/chat/chat_view_model.h"
#include "app/chat/conversations_manager.h"
#include "platform/foundation/url.h"
#include "platform/foundation/uuid.h"

namespace zorb::conversation {

namespace {

// The prefix covers both http and https; the comparison is case-sensitive.
bool isWebLink(const std::string& url) { return url.rfind("http", 0) == 0; }

models::MessageAttachment attachmentOf(std::string localID, models::MessageAttachmentSource source) {
  models::MessageAttachment attachment;
  attachment.localID = std::move(localID);
  attachment.source = std::move(source);
  return attachment;
}

}  // namespace

// Every doubt answers false: an empty folder, a URL that does not parse, a relative path, or any
// file system error.
bool isFileInsideFolder(const std::string& url, const std::filesystem::path& folder) {
  if (folder.empty()) return false;
  std::filesystem::path path;
  if (url.rfind("file:", 0) == 0) {
    auto parsed = foundation::Url::parse(url);
    if (!parsed || !parsed->isFileUrl()) return false;
    path = parsed->path();
  } else {
    path = url;
  }
  // A relative path would resolve against the process's working directory, so it is turned away.
  if (!path.is_absolute()) return false;
  std::error_code error;
  // Resolving both sides removes links and ".." before they are compared; a missing file fails
  // here.
  const auto file = std::filesystem::canonical(path, error);
  if (error || !std::filesystem::is_regular_file(file, error) || error) return false;
  const auto root = std::filesystem::canonical(folder, error);
  if (error) return false;
  // Inside: the folder's path is a leading run of whole components.
  auto f = file.begin();
  // Comparing components rather than characters keeps sibling names apart: with folder /a/drop,
  // /a/drop/x.png matches and leaves x.png over, while /a/dropbox/x.png stops at "dropbox".
  for (auto r = root.begin(); r != root.end(); ++r, ++f) {
    if (f == file.end() || *f != *r) return false;
  }
  return f != file.end();
}

SharedContentComposition compositionFromSharedContent(const std::vector<models::ShareContentRepresentation>& items,
                                                      const std::filesystem::path& transferFolder,
                                                      const std::function<std::string()>& newID) {
  SharedContentComposition out;
  // `newID` is called once for the composition and then once per accepted attachment, in item
  // order.
  out.composition.id = newID();
  for (const auto& item : items) {
    if (const auto* url = item.url()) {
      if (isWebLink(*url)) {
        // Links and texts share this one field, each overwriting the last: text "a", link, text
        // "b" leaves "b".
        out.composition.text = *url;
      } else if (isFileInsideFolder(*url, transferFolder)) {
        out.attachments.push_back(attachmentOf(newID(), models::MessageAttachmentSource::fileURL(*url)));
      } else {
        out.refused.emplace_back(kRefusedSharedFileMessage);
      }
    } else if (const auto* text = item.text()) {
      out.composition.text = *text;
    } else if (const auto* image = item.image()) {
      // An empty picture is skipped without a refusal message.
      if (*image) out.attachments.push_back(attachmentOf(newID(), models::MessageAttachmentSource::platformImage(*image)));
    }
  }
  return out;
}

std::string describeSharedContent(const std::vector<models::ShareContentRepresentation>& items) {
  int texts = 0, links = 0, files = 0, images = 0, unhandled = 0;
  for (const auto& item : items) {
    if (const auto* url = item.url()) {
      // Every URL that is not a web link counts as a file, including one that is refused later.
      ++(isWebLink(*url) ? links : files);
    } else if (item.text()) {
      ++texts;
    } else if (item.image()) {
      ++images;
    } else {
      ++unhandled;
    }
  }
  return std::to_string(items.size()) + " items: " + std::to_string(texts) + " text, " + std::to_string(links) +
         " link, " + std::to_string(files) + " file, " + std::to_string(images) + " images, " +
         std::to_string(unhandled) + " unhandled";
}

std::vector<std::string> applySharedContent(chat::ChatViewModel& chat,
                                            const std::vector<models::ShareContentRepresentation>& items,
                                            const std::filesystem::path& transferFolder,
                                            const std::function<void(const std::vector<models::MessageAttachment>&)>&
                                                addAttachments) {
  chat.host().log("ContentView: loadShareContentRepresentations: " + describeSharedContent(items),
                  foundation::LogLevel::info);
  auto& store = *chat.conversationsManager();
  store.channels().askToPrepareForNewConversation();
  // The new conversation is started before the composer is filled, so the shared content is set
  // with that conversation already begun.
  store.startNewConversation();
  auto shared = compositionFromSharedContent(items, transferFolder,
                                             [] { return foundation::Uuid::random().uuidString(); });
  const std::string text = shared.composition.text;
  // The composer's chips and the next send read the composition's
  // attachments, so the shared ones go there as well as to the store.
  shared.composition.attachments = shared.attachments;
  chat.compositionManager()->setComposition(shared.composition);
  chat.compositionManager()->updateText(text);
  if (!shared.attachments.empty() && addAttachments) addAttachments(shared.attachments);
  if (!shared.refused.empty()) {
    chat.host().log("ContentView: refused " + std::to_string(shared.refused.size()) +
                        " shared files outside the hand-off folder",
                    foundation::LogLevel::warning);
  }
  // Refusals do not stop the hand-off: by now the accepted items are already in the composer.
  return shared.refused;
}

}  // namespace zorb::conversation
