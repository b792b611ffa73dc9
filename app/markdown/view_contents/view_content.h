// ViewContent: one rendered block of the oldest markdown path: either a run
// of styled text, which neighbouring texts join, or a finished view. The
// oldest renderer gives one per node and merges the contents of every
// container with `consolidateViewContents`, which joins consecutive texts
// and stacks the rest (18 points apart).
//
// `OldViewContentConsolidatedText` shows one joined text at its ideal height;
// with text streaming animated (the environment's markdown options) its
// changes fade in over a quarter second.
//
// Values built on any thread; the views are evaluated on the main loop.
//
//   ViewContent line = ViewContent::concatenating({hello, world});
//   ViewContent block = consolidateViewContents({line, ViewContent::ofView(divider)}, true);
//   host.setRoot(block.view);
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "platform/ui/declarative/node.h"
#include "platform/ui/text/attributed_string.h"

namespace zorb::markdown {

struct ViewContent {
  enum class ContentType { text, view };

  static constexpr double kSpacing = 18;

  ui::AttributedString text;  // a text entry's content; empty for a view entry
  ui::Node view;              // a view entry's content; empty for a text entry
  ContentType type = ContentType::text;
  double verticalSpacing = kSpacing;

  // "text" or "view".
  static std::string_view rawValue(ContentType type);
  // Exactly "text" or "view" (case matters); nothing otherwise.
  static std::optional<ContentType> contentType(std::string_view raw);

  // A text entry: the texts joined in order.
  static ViewContent concatenating(const std::vector<ui::AttributedString>& texts);
  // A text entry holding `text`.
  static ViewContent ofText(ui::AttributedString text);
  // A view entry with an empty text.
  static ViewContent ofView(ui::Node view);
};

// How an entry shows as a row of a stack: a text at its ideal height (it
// wraps and is never cut), a view as itself.
ui::Node rowPresentation(const ViewContent& content);

// Joins consecutive text entries into one and keeps view entries apart, in
// order, then makes one view entry of the result: a lone joined text inside a
// container (not top level) shows as `OldViewContentConsolidatedText`;
// anything else as a leading-aligned vertical stack, 18 points apart, one row
// per entry (texts at their ideal height). Incoming spacings are not used.
ViewContent consolidateViewContents(std::vector<ViewContent> contents, bool isTopLevel);

// One joined text at its ideal height, its changes animated linearly over
// 0.25 seconds when the environment's options animate text streaming.
ui::Node OldViewContentConsolidatedText(ui::AttributedString stringText);

}  // namespace zorb::markdown
