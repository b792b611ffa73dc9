// Two ways to put the transcript into declarative screens:
//
//  - ConversationViewControllerWrapper hosts the transcript controller (the
//    companion screens embed it, clipped to a shape of their own). One
//    controller per identity; a wrapper that is not enabled hides the
//    transcript rather than greying it.
//  - ConversationViewWrapper wraps declarative transcript content: it fades
//    it out almost at once (a 0.05 s spring) when the main pager's page
//    curl stops allowing the page animation, and back in with a 0.5 s
//    spring when it allows it again, and applies the age check's modifier
//    when one is given.
//
// Declarative nodes; main loop.
//
//   Node companion = ConversationViewControllerWrapper([&] { return makeTranscript(); }, enabled)
//                        .clipShape(RoundedRectangle(24));
//   Node older = ConversationViewWrapper(transcript, {.allowPageAnimation = curl.allowPageAnimation});
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/runtime/publisher.h"
#include "platform/ui/declarative/node.h"
#include "platform/ui/views/view_controller.h"

namespace zorb::conversation::screen {

ui::Node ConversationViewControllerWrapper(std::function<std::shared_ptr<ui::ViewController>()> makeController,
                                           bool enabled = true);

// The main pager's page-curl signals and the left bar's position; absent
// ones leave their state at its start (0, false, true, 0).
struct PageCurlSignals {
  std::optional<runtime::Publisher<double>> pageCurlPercent;
  std::optional<runtime::Publisher<bool>> draggingPassedNewConversationThreshold;
  std::optional<runtime::Publisher<bool>> allowPageAnimation;
  std::optional<runtime::Publisher<double>> leftbarShownPercent;
  // The age check's modifier; the content as it is when unset.
  std::function<ui::Node(ui::Node)> ageVerification;
};

ui::Node ConversationViewWrapper(ui::Node content, PageCurlSignals signals);

}  // namespace zorb::conversation::screen
