// Review screens of the reasoning and sources views for the app program's
// gallery: step markers (done and running), post previews (with and without
// avatar and age), favicon placeholders and the multi-agent dot grids in
// each intro state and at several progresses; survey cards (Likert, thumbs,
// text box, thanks); and the report-issue sheet (with categories and one
// picked, without categories, with a failure shown, sent). Fixed dates and
// seeds, so every render is the same.
//
// Built on the main loop.
//
//   Node leaves = reasoningLeavesScreen();
#pragma once

#include "platform/ui/declarative/node.h"

namespace zorb::conversation {

ui::Node reasoningLeavesScreen();
ui::Node reasoningSurveyScreen();
ui::Node reasoningReportScreen();

}  // namespace zorb::conversation
