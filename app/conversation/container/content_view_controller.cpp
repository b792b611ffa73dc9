/*
 * Holds the chat content as one child that fills its view, and makes the chat view model and the
 * education manager on first request. Loading the view asks for the education manager first, which
 * itself asks for the chat view model, so both have been requested before the content is built. A
 * missing required dependency stops the program with a message.
 */
#include "app/conversation/container/content_view_controller.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "app/chat/chat_view_model.h"
#include "app/conversation/container/chat_view_controller.h"
#include "platform/ui/views/view.h"

namespace zorb::conversation {

ContentViewController::ContentViewController(Dependencies dependencies) : deps_(std::move(dependencies)) {
  if (!deps_.mainViewModel || !deps_.makeChatViewModel) {
    std::fprintf(stderr, "ContentViewController: made without its main view model or chat view model factory\n");
    std::abort();
  }
}

ContentViewController::~ContentViewController() = default;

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
  // A flag, not the pointer, records the attempt: with no factory, or one that returns null, the
  // null result is kept and never retried. It is set before the factory runs, so a factory that
  // calls back here gets null instead of recursing.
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
  if (deps_.makeContent) {
    content_ = deps_.makeContent(*this);
  } else {
    content_ = ChatViewController::create(
        {.loop = deps_.loop, .mainViewModel = deps_.mainViewModel, .chatViewModel = chatViewModel()});
  }
  content_->view()->backgroundColor = ui::Color::clear();
  addChild(content_);
  auto contentView = content_->viewShared();
  contentView->setFrame(root->bounds());
  contentView->autoresizingMask = ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight;
  root->addSubview(contentView);
  content_->didMoveToParent(this);
}

}  // namespace zorb::conversation
