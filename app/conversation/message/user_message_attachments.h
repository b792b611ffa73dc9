// The attachments of a sent user message, above its bubble. AttachmentsView
// arranges one square tile per attachment: two columns of `length` for one,
// two or four, a three-column waterfall otherwise, at most 450 points wide
// and aligned to the trailing edge. AttachmentView is one tile: a spinner
// that fades in while the file type is unknown, the shared image or file
// tile once it is known, or an error tile when loading failed; it asks the
// attachment store to download its attachment each time it appears.
// AttachmentViewContainer gives each child its rounded square and a context
// menu with the child's own entry and, outside shared conversations, Edit.
//
// Declarative nodes; main loop. Needs MessageServices in the environment
// (the attachment store, the chat view model for Edit), and the shared
// tiles' attachment store.
//
//   Node grid = AttachmentsView(conversation, message, message.messageAttachments, 120);
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/models/asset.h"
#include "app/models/conversation.h"
#include "app/models/message.h"
#include "app/models/message_attachment.h"
#include "platform/runtime/result.h"
#include "platform/ui/declarative/node.h"
#include "platform/ui/views/context_menu.h"

namespace zorb::conversation::message {

// How a message's attachments are arranged.
enum class AttachmentArrangement { mosaic, waterfall };
AttachmentArrangement attachmentArrangement(std::size_t count);
inline constexpr double kAttachmentSpacing = 6;
inline constexpr double kAttachmentsMaxWidth = 450;

// What a tile shows, by its state.
enum class AttachmentTileContent { sharedPlaceholder, error, spinner, image, file };
AttachmentTileContent attachmentTileContent(const std::optional<Error>& error,
                                            const std::optional<models::FileMimeType>& mimeType, bool isShared);
// The picture of a shared conversation's failed tile: "zorb-image" for PNG
// and JPEG, "zorb-file" otherwise.
std::string sharedPlaceholderImageName(const std::optional<models::FileMimeType>& mimeType);
// The error tile's symbol: a shield for a sign-in failure, else a triangle.
std::string errorSymbolName(const Error& error);

// The attachment as the log prints it.
std::string describeAttachment(const models::MessageAttachment& attachment);

// What a tile learns from the store's list: the first asset of the
// attachment sets the type and, when it failed, the error; neither is ever
// cleared.
void applyStoreAssets(const std::vector<models::Asset>& assets, const std::string& localID,
                      std::optional<models::FileMimeType>& mimeType, std::optional<Error>& error);

ui::Node AttachmentsView(models::Conversation conversation, models::Message message,
                         std::vector<models::MessageAttachment> attachments, double length);
ui::Node AttachmentView(models::Conversation conversation, models::Message message,
                        models::MessageAttachment attachment);
// `content`'s children, each decorated and given its own context menu with
// the extra entries after the child's own.
ui::Node AttachmentViewContainer(ui::Node content, std::vector<ui::MenuAction> extraContextMenuItems,
                                 double cornerRadius);

}  // namespace zorb::conversation::message
