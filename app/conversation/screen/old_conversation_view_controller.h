// OldConversationViewController: the controller of the older conversation
// screen. It hosts the declarative transcript (ConversationView) inside the
// page-curl wrapper, in a hosting controller that fills its view, and keeps
// its top safe-area inset equal to the height of the top bar's content
// (a bar not yet measured leaves the inset as it was). All transcript
// behaviour lies in the hosted views.
//
// Main loop only. Made with `create`; the size subscription holds it
// weakly. Every part the hosted views read is checked at construction: a
// missing one stops the program with a clear message.
//
//   auto older = OldConversationViewController::create({.parts = parts, .pageCurl = curl});
//   container->embed(older);
#pragma once

#include <memory>
#include <string>

#include "app/conversation/screen/conversation_view.h"
#include "app/conversation/screen/transcript_wrappers.h"
#include "platform/runtime/cancellable.h"
#include "platform/ui/core/edge_insets.h"
#include "platform/ui/views/view_controller.h"

namespace zorb::ui {
class HostingController;
}

namespace zorb::conversation::screen {

class OldConversationViewController : public ui::ViewController {
 public:
  struct Dependencies {
    ConversationViewParts parts;
    // The main pager's page-curl signals for the wrapper.
    PageCurlSignals pageCurl;
  };

  static std::shared_ptr<OldConversationViewController> create(Dependencies dependencies);
  ~OldConversationViewController() override;
  std::string className() const override { return "OldConversationViewController"; }

  void loadView() override;
  // The top bar's content size sets the top safe-area inset.
  void subscribeToNavigationBarSize();

  const std::shared_ptr<ui::HostingController>& hostingController() const { return hosting_; }
  const ui::EdgeInsets& additionalSafeAreaInsets() const { return insets_; }

 private:
  explicit OldConversationViewController(Dependencies dependencies);

  Dependencies deps_;
  std::shared_ptr<ui::HostingController> hosting_;
  ui::EdgeInsets insets_{};
  runtime::CancellableSet cancellables_;
};

}  // namespace zorb::conversation::screen
