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
//   Node trace = reasoningResearchScreen();
#pragma once

#include <vector>

#include "platform/ui/declarative/node.h"
#include "platform/ui/testing/sample_screen.h"

namespace zorb::conversation {

ui::Node reasoningLeavesScreen();
ui::Node reasoningSurveyScreen();
ui::Node reasoningReportScreen();
// The research timeline: a running trace (summary lines, web chips with
// "+N more", a browsed page, post cards) and a finished one-item trace
// with its "Done" row.
ui::Node reasoningResearchScreen();
// The finished trace as the reasoning sheet shows it: every row open.
ui::Node reasoningResearchSheetScreen();
// The sources sheet's rows (with and without preview, an address that does
// not parse), a post row and two user cards (business and blue-verified).
ui::Node reasoningSourcesScreen();
// The card-style thinking preview: thinking with two lines, thinking before
// any line, finished; the function-call logo and a folded deck of five.
ui::Node reasoningCardPreviewScreen();
// The multi-agent card: running and expanded (three agents with progress,
// one in its intro, minutes remaining), finished and collapsed, failed.
ui::Node reasoningAgentsScreen();
// The enhanced thinking display: streaming the raw trace, turned into the
// card (after a short delay), finished.
ui::Node reasoningEnhancedThinkingScreen();
// The thinking header: thinking with its counter, a research step expanded
// into its box, finished with the thinking time, finished research.
ui::Node reasoningThinkingHeaderScreen();

// This folder's review samples, in the order the review shows them.
std::vector<ui::SampleScreen> reasoningSampleScreens();

}  // namespace zorb::conversation
