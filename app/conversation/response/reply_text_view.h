// The body of a reply: its text and the wrappers around its action bar and
// generated images.
//
// TextViewWrapper shows the text through TextView, gives it the hint
// "Message from zorb", attaches the long-press menu (Copy, Select and, outside
// shared conversations, Regenerate) unless the gate
// "markdown_selection_enabled" is on (the text is then selectable itself),
// hosts the select-text sheet and fades in `appearDelay` seconds after it is
// inserted. TextView renders the markdown through the declarative markdown
// view (gate on) or the legacy one (gate off); while VoiceOver runs it shows
// one plain text with the inline markdown styled and block markup as typed.
// The image wrapper keeps its own copy of the image list and replaces it
// only when an update of the reply brings a different list, so streamed
// updates that leave the images alone never rebuild the grid.
//
// Declarative nodes; main loop. Need ReplyServices (and, for the image
// wrapper, the reply's ZorbMessageViewModel) in the environment.
//
//   Node text = TextViewWrapper(conversation, reply.localID, displayed, 12, 0.1, copy);
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/markdown/markdown_view_model.h"
#include "app/models/conversation.h"
#include "app/models/generated_image.h"
#include "app/models/message.h"
#include "platform/ui/declarative/node.h"
#include "platform/ui/text/attributed_string.h"

namespace zorb::conversation::reply {

// True while the screen reader runs.
const ui::EnvironmentKey<bool>& accessibilityVoiceOverEnabledKey();

ui::Node TextView(std::shared_ptr<markdown::MarkdownViewModel> markdownViewModel, std::string text,
                  std::string messageID, double verticalMargin, double lineSpacing = 2.75);

ui::Node TextViewWrapper(std::shared_ptr<markdown::MarkdownViewModel> markdownViewModel,
                         models::Conversation conversation, std::string messageID,
                         std::string displayedZorbMessageContent, double verticalMargin, double appearDelay,
                         std::function<void()> copyToClipboard);

// The long-press menu of the text: Copy, Select and, without a share link,
// Regenerate.
std::shared_ptr<ui::Menu> textContextMenu(bool isSharedConversation, std::function<void()> copy,
                                          std::function<void()> select, std::function<void()> regenerate);

ui::Node ActionsViewWrapper(const models::Message& message, bool isLastMessage, std::function<void()> copyToClipboard);

ui::Node GeneratedImagesViewWrapper(std::vector<models::GeneratedImage> generatedImages, double imageVerticalPadding);

// A text whose inline markdown (strong, emphasis, code, links, line breaks)
// is styled; every other block shows as typed.
ui::AttributedString inlineMarkdownText(const std::string& text, const ui::Font& base);

}  // namespace zorb::conversation::reply
