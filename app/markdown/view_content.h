// ViewContent: one rendered block of the oldest markdown renderer: either a
// run of styled text that its neighbours may join (`text`) or a finished
// declarative view (`view`). A container's contents are consolidated: runs
// of consecutive texts become one text, views stay apart, and the result is
// a single view: one selectable-looking text block when a container inside
// the document held nothing but text, otherwise a leading-aligned stack with
// a row per block.
//
// Values; built on the main loop by the renderer (the nodes inside are
// evaluated there too).
//
//   ViewContent joined = consolidateViewContents({ViewContent::ofText(a), ViewContent::ofView(image)}, false);
//   host.setRoot(joined.view);
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "platform/ui/declarative/node.h"
#include "platform/ui/text/attributed_string.h"

namespace zorb::markdown {

struct ViewContent {
  enum class ContentType { text, view };

  ui::AttributedString text;
  ui::Node view;
  ContentType type = ContentType::text;
  double verticalSpacing = 18;

  // The raw values "text" and "view"; nothing for any other string.
  static std::optional<ContentType> contentType(std::string_view rawValue);
  static std::string_view rawValue(ContentType type) { return type == ContentType::text ? "text" : "view"; }

  // A text block: the texts appended in order, an empty view.
  static ViewContent concatenating(const std::vector<ui::AttributedString>& texts);
  static ViewContent ofText(ui::AttributedString text);
  // A view block with an empty text.
  static ViewContent ofView(ui::Node view);
};

// How a block shows as a row of a stack: a text at its ideal height (it
// wraps and is never cut), a view as itself.
ui::Node rowPresentation(const ViewContent& content);

// Joins the blocks of a container; `isTopLevel` is set for the document.
ViewContent consolidateViewContents(const std::vector<ViewContent>& contents, bool isTopLevel);

// The view of one joined text run: the text at its ideal height; changes of
// the text animate over a quarter second when the markdown options in the
// environment animate streaming text.
ui::Node OldViewContentConsolidatedText(ui::AttributedString stringText);

}  // namespace zorb::markdown
