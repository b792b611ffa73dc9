// The neighbours of the declarative reply view that are built elsewhere:
// the reasoning view of the reply's second half, the version switcher of the user message views
// and the round icon buttons of the artifact views. Until those are built,
// these stand-ins give each the inputs their owners will take and a plain
// drawing; the replies' own logic does not depend on how they look.
//
// Declarative nodes; built on the main loop.
//
//   Node card = ReasoningView(finished, reply.thinkingMessage.value_or(""));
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

ui::Node ReasoningView(bool finishedThinking, const std::string& thinkingMessage);

// Collapsible thinking and research card: the header with a chevron, the
// description under it, the preview of the streamed text while collapsed
// and `expandedContent` while expanded; `action` on a tap of the header.
ui::Node ThinkingPreviewView(bool isFinished, bool isExpanded, const std::string& header,
                             const std::string& preview, std::function<void()> action, ui::Node description,
                             std::function<ui::Node()> expandedContent);

// Switcher between the versions of a message: "<" index / count ">".
ui::Node MessageSiblingSwitcher(const std::vector<std::string>& levelMessageIDs, const std::string& messageID,
                                double spacing, double innerSpacing);

}  // namespace zorb::conversation::reply

