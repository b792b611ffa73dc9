// ChatViewModel: creation and the screen's small operations.
#include "app/chat/chat_view_model.h"

#include <algorithm>

#include "api/backend/zorb_backend.h"
#include "app/chat/conversations_manager.h"
#include "app/markdown/components/content_loader.h"
#include "app/ui/zorb_scroll_view_model.h"
#include "app/models/text_utils.h"
#include "app/session/zorb_model.h"
#include "platform/runtime/check.h"

namespace zorb::chat {

using telemetry::LogLevel;

namespace {

appui::ZorbScrollViewOptions transcriptScrollOptions() {
  return {.contentCoordinateSpaceIdentifier = "ZorbScrollViewContent",
          .scrollAnimationDuration = 0.45,
          .initialContainerHeight = 100,
          .scrollContentHeightGranularity = 2000};
}

// The replies' loader over the app's renderer services; none stops the
// program (a loader without them would show formulas as raw TeX).
std::shared_ptr<markdown::ContentLoader> makeContentLoader(const ChatViewModel::Dependencies& d) {
  ZORB_CHECK_MSG(d.rendering, "ChatViewModel: made without the markdown renderer services");
  return markdown::ContentLoader::create(d.renderQueue ? *d.renderQueue : d.loop, d.loop, *d.rendering);
}

}  // namespace

std::string ChatViewModel::RegenerateOptions::description() const {
  switch (which) {
    case Case::none:
      return "none";
    case Case::isFailedMessage:
      return "isFailedMessage";
    case Case::isAutoRegenerate:
      return "isAutoRegenerate";
    case Case::modelSteering:
      return std::string("modelSteering(") +
             (steering == ModelSteeringOption::thinkHarder ? "thinkHarder" : "quickAnswer") + ", \"" +
             steeringModelID + "\")";
  }
  return "none";
}

std::shared_ptr<ChatViewModel> ChatViewModel::create(Dependencies dependencies) {
  std::shared_ptr<ChatViewModel> model(new ChatViewModel(std::move(dependencies)));
  model->setUpSubscriptions();
  return model;
}

std::shared_ptr<backend::ZorbBackendProtocol> ChatViewModel::backend() const { return session()->backend(); }

ChatViewModel::ChatViewModel(Dependencies d)
    : zorbAPI(std::move(d.session)),
      sidebarsManager(std::move(d.sidebarsManager)),
      conversationsManager(std::move(d.conversationsManager)),
      userManager(std::move(d.userManager)),
      compositionManager(std::move(d.compositionManager)),
      toolbarViewModel(std::move(d.toolbarViewModel)),
      hydrationManager(std::make_shared<HydrationManager>(
          d.loop, d.host,
          [model = zorbAPI]() -> std::shared_ptr<backend::ZorbBackendProtocol> {
            return model ? model->backend() : nullptr;
          })),
      zorbScrollViewModel(appui::ZorbScrollViewModel::make(transcriptScrollOptions(), d.loop)),
      imageGenerationManager(std::move(d.imageGenerationManager)),
      newContentLoader(makeContentLoader(d)),
      loop_(d.loop),
      host_(d.host),
      appViewModel_(std::move(d.appViewModel)) {
  ZORB_DCHECK_MSG(zorbAPI, "the chat view model needs the session model");
  ZORB_DCHECK_MSG(sidebarsManager, "the chat view model needs the sidebars manager");
  ZORB_DCHECK_MSG(conversationsManager, "the chat view model needs the conversation store");
  ZORB_DCHECK_MSG(userManager, "the chat view model needs the user manager");
  ZORB_DCHECK_MSG(imageGenerationManager, "the chat view model needs the image generation manager");
  ZORB_DCHECK_MSG(appViewModel_, "the chat view model needs the app view model");
  ZORB_DCHECK_MSG(compositionManager, "the chat view model needs the composer's state");
  ZORB_DCHECK_MSG(toolbarViewModel, "the chat view model needs the toolbar's state");
}

void ChatViewModel::log(std::string_view line, LogLevel level) const { host_.log(line, level); }

void ChatViewModel::focusInputIfConversationEmpty(bool chatIsTopMost) {
  loop_.assertCurrent();
  if (userManager->openAppInVoiceMode) return;
  if (!conversationsManager->list().selectedConversation().messageTree.allMessages().empty()) return;
  if (!compositionManager->currentText().empty() || compositionManager->isFirstResponder()) return;
  if (!chatIsTopMost) return;
  compositionManager->becomeFirstResponder(true);
}

void ChatViewModel::saveAnonymousConversationCopy() {
  loop_.assertCurrent();
  session()->showLogin();
  appViewModel_->savedAnonConversationURL.reset();
  auto conversation = conversationsManager->list().selectedConversation();
  if (!conversation.conversationID) return;
  if (conversation.messages.empty() || !conversation.messages.back().responseID) return;
  host_.saveAnonConversationShareURL(*conversation.conversationID, *conversation.messages.back().responseID);
}

}  // namespace zorb::chat
