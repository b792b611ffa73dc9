/*
 * Puts the declarative transcript on screen as a child controller and feeds the top bar's height
 * into the safe area. Loading the view builds the hosted tree first and subscribes to the bar's
 * size last.
 */
#include "app/conversation/screen/old_conversation_view_controller.h"

#include "app/chat/chat_view_model.h"
#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/views/view.h"

namespace zorb::conversation::screen {

// The constructor is private, so `make_shared` cannot be used. Shared ownership is required, as
// the size subscription calls `shared_from_this`.
std::shared_ptr<OldConversationViewController> OldConversationViewController::create(Dependencies dependencies) {
  requireConversationViewParts(dependencies.parts, "OldConversationViewController");
  return std::shared_ptr<OldConversationViewController>(new OldConversationViewController(std::move(dependencies)));
}

OldConversationViewController::OldConversationViewController(Dependencies dependencies)
    : deps_(std::move(dependencies)) {}

OldConversationViewController::~OldConversationViewController() = default;

void OldConversationViewController::loadView() {
  auto root = std::make_shared<ui::View>();
  setView(root);
  hosting_ = std::make_shared<ui::HostingController>(
      ConversationViewWrapper(ConversationView(deps_.parts), deps_.pageCurl));
  hosting_->view()->setBackgroundColor(ui::Color::clear());
  // The child is added before its view enters the hierarchy and told of its parent afterwards, the
  // usual order for containment.
  addChild(hosting_);
  auto hosted = hosting_->viewShared();
  // Fills the root now; the flexible mask below keeps it filled on resize.
  hosted->setFrame(root->bounds());
  hosted->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
  root->addSubview(hosted);
  hosting_->didMoveToParent(this);
  subscribeToNavigationBarSize();
}

void OldConversationViewController::subscribeToNavigationBarSize() {
  std::weak_ptr<OldConversationViewController> weak =
      std::static_pointer_cast<OldConversationViewController>(shared_from_this());
  deps_.parts.chat->navigationBarViewModel().navigationBarTotalContentSize
      .sink([weak](const std::optional<ui::Size>& size) {
        auto self = weak.lock();
        if (!self || !size) return;
        // Only the top edge changes: a bar 52 points high gives a top inset of 52.
        self->insets_.top = size->height;
        self->setAdditionalSafeAreaInsets(self->insets_);
      })
      .store(cancellables_);
}

}  // namespace zorb::conversation::screen
