// ThinkingPreviewView: the rounded card that previews a text the assistant
// is still writing (its thinking, or the progress text of a research run)
// as the latest lines under a header, through the artifact previews' line
// animation, which the card owns for as long as it keeps its place in the
// tree. Its three looks:
//   streaming, collapsed: moving blurred circles under a frosted layer
//     tinted with the thinking surface at 0.75, blue outline at 0.5;
//   streaming, expanded: circles hidden, frosted layer kept, an opaque
//     surface background, primary outline at 0.15, the caller's expanded
//     content below the row;
//   finished: no circles or frosted layer, a clear background, primary
//     outline at 0.25.
// A press scales the preview row (not the expanded content) to 98 %; a tap
// runs `action`. `content` gives the whole text so far; the card shows the
// last value it emitted.
//
// ThinkingBackgroundView is the card's background; thinkingSurfaceColor the
// surface colour (#F8F7F5 light, #0A0A0A dark).
//
// Declarative nodes; main loop.
//
//   Node card = ThinkingPreviewView({.isFinished = done, .header = "Thinking for 3 seconds",
//                                    .content = justText(trace), .action = toggle});
#pragma once

#include <functional>
#include <string>

#include "platform/runtime/publisher.h"
#include "platform/ui/core/color.h"
#include "platform/ui/declarative/node.h"

namespace zorb::conversation::reply {

struct ThinkingPreview {
  bool isFinished = false;
  bool isExpanded = false;
  std::string header;
  // Each value is the whole text so far; none: an empty preview.
  std::optional<runtime::Publisher<std::string>> content;
  bool showChevron = false;
  std::function<void()> action;
  std::function<ui::Node()> description;
  std::function<ui::Node()> expandedContent;
  std::function<ui::Node()> expandedDescription;
  // Kept for callers; the drawing does not read it.
  double activeAdditionalCornerRadius = 1.5;
};

// A publisher that gives `text` once to each subscriber.
runtime::Publisher<std::string> justText(std::string text);

ui::Color thinkingSurfaceColor();

// The outline's colour and opacity for a state (finished wins over expanded).
struct ThinkingOutline {
  ui::Color color;
  double opacity = 0;
};
ThinkingOutline thinkingOutline(bool isFinished, bool isExpanded);

ui::Node ThinkingBackgroundView(bool isFinished, bool isExpanded);
ui::Node ThinkingPreviewView(ThinkingPreview card);

}  // namespace zorb::conversation::reply
