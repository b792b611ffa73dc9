// ViewContentConsolidatedText: the view of one finished run of joined text
// of the middle-generation hierarchy. Inside a table (the markdown options
// in the environment say so) it is plain text; everywhere else a
// SelectableTextView at the environment's text size, as high as its text
// and as wide as offered.
//
// A node; evaluated on the main loop.
//
//   Node run = ViewContentConsolidatedText(text, foundation::Uuid::random().uuidString());
#pragma once

#include <string>

#include "platform/ui/declarative/node.h"
#include "platform/ui/text/attributed_string.h"

namespace zorb::markdown {

ui::Node ViewContentConsolidatedText(ui::AttributedString stringText, std::string uuid);

}  // namespace zorb::markdown
