// The neighbours of the declarative reply view that are built elsewhere:
// the wrappers, prompts, reasoning, loading and streaming-picture views of
// the reply's second half, the version switcher of the user message views
// and the round icon buttons of the artifact views. Until those are built,
// these stand-ins give each the inputs their owners will take and a plain
// drawing; the replies' own logic does not depend on how they look.
//
// Declarative nodes; built on the main loop.
//
//   Node dots = LoadingDots(reply, false, 22);
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/models/message.h"
#include "platform/ui/core/image.h"
#include "platform/ui/declarative/node.h"
#include "platform/ui/declarative/state.h"

namespace zorb::conversation::reply {

// Round icon button: the symbol at `size`, `action` on a tap.
ui::Node ActionIconView(bool isLoading, std::string image, std::function<void()> action, double size);
// The icon of an action view, without an action.
ui::Node ActionIcon(std::string image, double size);

// The "Email verification required" prompt.
ui::Node EmailVerificationView();
ui::Node RateLimitView(const models::Message& message);
ui::Node FileSizeLimitErrorView(const models::Message& message);
ui::Node RetryOnErrorView(const models::Message& message, std::function<void()> retry);
ui::Node BigRetryButton(const models::Message& message, double horizontalSpacing, double verticalPadding,
                        double horizontalPadding, std::function<void()> retry);
ui::Node LoadingDots(const models::Message& message, bool showStillLoading, double verticalSpacing);
ui::Node SourcesView(const std::vector<models::WebSearchResult>& webResults, const std::vector<models::Post>& posts,
                     double horizontalPadding);
ui::Node UnifiedReasoningView(const models::Message& message, bool isFinished);
ui::Node ReasoningView(bool finishedThinking, const std::string& thinkingMessage);
ui::Node KaraokeView(const models::Message& message);
// The reply's markdown text.
ui::Node TextViewWrapper(const std::string& displayedText, double verticalMargin);

// Collapsible thinking and research card: the header with a chevron, the
// description under it, the preview of the streamed text while collapsed
// and `expandedContent` while expanded; `action` on a tap of the header.
ui::Node ThinkingPreviewView(bool isFinished, bool isExpanded, const std::string& header,
                             const std::string& preview, std::function<void()> action, ui::Node description,
                             std::function<ui::Node()> expandedContent);

// The value shown by the streaming picture display.
struct StreamingImage {
  std::optional<ui::Image> image;
  std::optional<std::string> error;
  std::optional<double> progress;
  friend bool operator==(const StreamingImage&, const StreamingImage&) = default;
};
// The streaming display of a generated picture: the picture, its error
// text or a loading state.
ui::Node ImageStreamingView(const StreamingImage& streamingImage, double finalAnimationDuration);

// Switcher between the versions of a message: "<" index / count ">".
ui::Node MessageSiblingSwitcher(const std::vector<std::string>& levelMessageIDs, const std::string& messageID,
                                double spacing, double innerSpacing);

}  // namespace zorb::conversation::reply

namespace zorb::ui {
class Pasteboard;
}

namespace zorb::conversation::reply {

// The reply view's copy routine: one pasteboard item with the markdown
// printed back by the markdown formatter as plain text, and a whole HTML
// document of its rendering as HTML; it replaces the pasteboard's items.
void copyReplyToPasteboard(ui::Pasteboard& pasteboard, const std::string& markdown);

inline constexpr const char* kPlainTextType = "public.utf8-plain-text";
inline constexpr const char* kHTMLType = "public.html";

}  // namespace zorb::conversation::reply
