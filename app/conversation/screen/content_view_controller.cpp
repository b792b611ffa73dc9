/*
 * Builds the chat page and hosts it in a view controller. loadView() gathers the parts from the
 * factories in the dependencies, adds the two view models and, if needed, a default chat screen,
 * then makes the root and embeds its view as a child controller. The chat view model and the
 * education manager are made on first use and kept, so the page and other callers share the same
 * objects.
 */
#include "app/conversation/screen/content_view_controller.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "app/chat/chat_view_model.h"
#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/views/view.h"

namespace zorb::conversation {

ContentViewController::ContentViewController(Dependencies dependencies) : deps_(std::move(dependencies)) {
  if (!deps_.mainViewModel || !deps_.makeChatViewModel) {
    std::fprintf(stderr, "ContentViewController: made without its main view model or chat view model factory\n");
    std::abort();
  }
}

ContentViewController::~ContentViewController() = default;

// A factory that returns null stops the program, so callers can use the result without a test.
const std::shared_ptr<chat::ChatViewModel>& ContentViewController::chatViewModel() {
  if (!chatViewModel_) {
    chatViewModel_ = deps_.makeChatViewModel();
    if (!chatViewModel_) {
      std::fprintf(stderr, "ContentViewController: the chat view model factory made none\n");
      std::abort();
    }
  }
  return chatViewModel_;
}

const std::shared_ptr<void>& ContentViewController::educationManager() {
  // A separate flag, because null is a valid result: without a factory the pointer stays empty and
  // is not tried again.
  if (!madeEducationManager_) {
    const auto& chat = chatViewModel();
    madeEducationManager_ = true;
    if (deps_.makeEducationManager) educationManager_ = deps_.makeEducationManager(chat);
  }
  return educationManager_;
}

void ContentViewController::loadView() {
  auto root = std::make_shared<ui::View>();
  setView(root);
  (void)educationManager();
  // The plain view is already set, so the controller still has a view when it stops here.
  if (!deps_.makeContentParts) return;
  screen::ContentViewParts parts = deps_.makeContentParts(*this);
  // Both models replace whatever the factory put in the parts, so the page and this controller
  // work on the same ones.
  parts.mainViewModel = deps_.mainViewModel;
  parts.chatViewModel = chatViewModel();
  if (!parts.chatScreen) {
    // The chat screen: the container over the two models, one per identity.
    ChatViewParts chatView{.loop = deps_.loop, .mainViewModel = deps_.mainViewModel, .chatViewModel = chatViewModel()};
    auto main = deps_.mainViewModel;
    auto chat = chatViewModel();
    runtime::MainLoop* loop = &deps_.loop;
    auto complete = deps_.completeChatScreen;
    // Captures the models and the loop's address instead of the controller, so the closure does
    // not depend on the controller's lifetime.
    chatView.makeChatScreen = [loop, main, chat, complete]() -> std::shared_ptr<ui::ViewController> {
      ChatViewController::Dependencies screen{.loop = *loop, .mainViewModel = main, .chatViewModel = chat};
      if (complete) complete(screen);
      return ChatViewController::create(std::move(screen));
    };
    // Runs after the default is in place, so it may replace `makeChatScreen`, and before the next
    // line copies the result.
    if (deps_.completeChatView) deps_.completeChatView(chatView);
    parts.chatScreen = [chatView] { return ChatView(chatView); };
  }
  root_ = screen::ContentRoot::create(std::move(parts));
  hosting_ = std::make_shared<ui::HostingController>(screen::ContentView(root_));
  hosting_->view()->setBackgroundColor(ui::Color::clear());
  addChild(hosting_);
  auto hosted = hosting_->viewShared();
  hosted->setFrame(root->bounds());
  hosted->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
  root->addSubview(hosted);
  // Containment follows UIKit's order: add the child, add its view, then report the move.
  hosting_->didMoveToParent(this);
}

}  // namespace zorb::conversation
