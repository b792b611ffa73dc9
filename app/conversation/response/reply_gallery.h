// Sample states of the declarative reply view for the render review and
// the picture tests: loading, content with a research summary, each error
// block with its texts, the action bar, the feedback menu's state, the
// generated pictures (streaming, veiled, finished) and the
// referenced-conversations sheet with a detail page. Each sample mounts a
// reply the way the transcript's per-message host does, without a
// conversation store.
//
// Declarative nodes; built on the main loop.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/declarative/node.h"
#include "platform/ui/testing/sample_screen.h"

namespace zorb::conversation::reply {

struct ReplySample {
  std::string name;
  ui::Node node;
};

// One sample per state, in review order.
std::vector<ReplySample> replyStateSamples();
// The states one after another on a scrolling page.
ui::Node replyStatesScreen();
// The sample of `name` (replyStateSamples) alone at the top of the page;
// an empty page for an unknown name.
ui::Node replyStateScreen(const std::string& name);
// A finished reply with its more-actions menu open, and with its
// thumbs-down menu open (the menus drawn as the system shows them, under
// the bar's button).
ui::Node replyMoreActionsMenuScreen();
ui::Node replyFeedbackMenuScreen();
// The parts of a reply's body on their own: the markdown text, the dots
// with their still-loading label, the three retry views, the rate-limit
// notice signed in and anonymous and the e-mail prompt.
std::vector<ReplySample> replyBodySamples();
ui::Node replyBodyScreen();
// The referenced-conversations sheet as loaded, and one reference's page.
ui::Node memoryReferencesScreen();
ui::Node memoryReferenceDetailScreen();

// This folder's review samples, in the order the review shows them.
std::vector<ui::SampleScreen> replySampleScreens();

}  // namespace zorb::conversation::reply
