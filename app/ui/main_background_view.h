// MainBackgroundView: the background behind the main screen's pager. On the
// system background colour (resolved dark on the image-generation and
// companion pages, whatever the appearance) it shows, in dark appearance, a
// soft glow rising from the bottom edge of a new, empty conversation (fading
// out with a 0.6 s spring when a conversation with messages is selected, at
// most one decision per 0.2 s), and, while the pager allows page animation,
// the blue shading of the page-curl drag that starts a new conversation:
// a tint that follows the drag and, past the new-conversation threshold, a
// sweep that slides in from the trailing edge.
//
// Declarative node; built and run on the main loop. The sources are the
// main screen's managers; their subscriptions last while the view is shown.
//
//   Node background = MainBackgroundView({
//       .selectedConversationChanged = conversations.selectedConversationChanged,
//       .isSidebarShown = sidebars.isSidebarShown, ...}, loop);
#pragma once

#include "app/models/conversation.h"
#include "app/ui/sidebar_layout_alias.h"
#include "platform/runtime/executor.h"
#include "platform/runtime/publisher.h"
#include "platform/ui/declarative/node.h"

namespace zorb::appui {

struct MainBackgroundSources {
  runtime::Publisher<models::Conversation> selectedConversationChanged;
  runtime::Publisher<SidebarLayout> isSidebarShown;
  // The page-curl manager's state.
  runtime::Publisher<bool> allowPageAnimation;
  runtime::Publisher<bool> draggingPassedNewConversationThreshold;
  runtime::Publisher<double> pageCurlPercent;
};

// The glow's colour, Display P3 (165, 183, 207).
ui::Color mainBackgroundGlowColor();

// `mainQueue` runs the 0.2 s throttle of conversation changes.
ui::Node MainBackgroundView(MainBackgroundSources sources, runtime::Executor& mainQueue);

}  // namespace zorb::appui
