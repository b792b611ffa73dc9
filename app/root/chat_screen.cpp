#include "app/root/chat_screen.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "app/chat/chat_view_model.h"
#include "app/conversation/container/chat_view_controller.h"
#include "app/conversation/conversation_view_controller.h"
#include "app/conversation/screen/content_view_controller.h"
#include "app/input/toolbar/toolbar_supplementary_window.h"
#include "app/input/toolbar/toolbar_view_model.h"
#include "app/root/chat_screen_toolbar.h"

namespace zorb::root {

namespace {

// What the transcript's replies use: the app's gates, and for the speech
// buttons the toolbar's own read-aloud manager, so a tap opens the
// toolbar's read-aloud bar for that reply.
conversation::ZorbMessageCell::Services replyCellServices(const ChatScreenParts& parts) {
  conversation::ZorbMessageCell::Services services;
  services.checkGate = parts.checkGate;
  services.actions.checkGate = parts.checkGate;
  services.actions.textToSpeech =
      std::dynamic_pointer_cast<conversation::TextToSpeechManager>(parts.toolbar->textToSpeechManager);
  return services;
}

// The chat screen's image page: a plain page the feed and the camera
// popover fill, which keeps what made them for its life.
class ImageFeedPage final : public ui::ViewController {
 public:
  std::string className() const override { return "LumoraFeedPage"; }
  std::shared_ptr<void> content;
};

// The chat screen container's pages made here: the transcript, the image
// feed page, the toolbar and the toolbar's panel window.
void completeChatScreen(const ChatScreenParts& parts, conversation::ChatViewController::Dependencies& screen) {
  screen.toolbar = parts.sizes;
  // The transcript is made first; the toolbar follows its bottom.
  auto transcriptSlot = std::make_shared<std::shared_ptr<conversation::ConversationViewController>>();
  screen.makeTranscript = [parts, transcriptSlot]() -> std::shared_ptr<ui::ViewController> {
    auto transcript = conversation::ConversationViewController::create({.loop = *parts.loop,
                                                                         .mainViewModel = parts.main,
                                                                         .chatViewModel = parts.chat,
                                                                         .toolbar = parts.sizes,
                                                                         .replyCells = replyCellServices(parts),
                                                                         .observeSettings = parts.observeSettings});
    *transcriptSlot = transcript;
    if (parts.transcriptMade) parts.transcriptMade(transcript);
    return transcript;
  };
  // The feed is the pager's second page, beside the transcript.
  if (parts.makeImagePage) {
    screen.makeFeed = [make = parts.makeImagePage]() -> std::shared_ptr<ui::ViewController> {
      auto page = std::make_shared<ImageFeedPage>();
      page->view();
      page->content = make(*page);
      return page;
    };
  }
  screen.makeToolbar = [parts, transcriptSlot] { return makeToolbar(parts, *transcriptSlot); };
  if (parts.addWindow) {
    input::ToolbarSupplementaryWindowDependencies panel;
    panel.panel = {.toolbar = parts.toolbar, .composer = parts.composer, .loop = parts.loop};
    panel.textSize = parts.textSize;
    panel.sceneDidBecomeActive = parts.sceneDidBecomeActive;
    panel.sceneWillResignActive = parts.sceneWillResignActive;
    screen.makeToolbarSupplementaryWindow = [panel](ui::Window& beside) -> std::shared_ptr<ui::Window> {
      return input::ToolbarSupplementaryWindow::createBeside(beside, panel);
    };
    screen.addWindow = parts.addWindow;
  }
}

}  // namespace

std::shared_ptr<ui::ViewController> makeChatScreenContent(ChatScreenParts parts) {
  if (!parts.loop || !parts.chat || !parts.composer || !parts.toolbar || !parts.session || !parts.main) {
    std::fprintf(stderr, "zorb: the chat screen was made without its loop, models or session\n");
    std::abort();
  }
  if (!parts.sizes) parts.sizes = std::make_shared<conversation::ToolbarSizes>();
  if (!parts.checkGate) parts.checkGate = [](const std::string&) { return false; };
  conversation::ContentViewController::Dependencies d{
      .loop = *parts.loop, .mainViewModel = parts.main, .makeChatViewModel = [chat = parts.chat] { return chat; }};
  d.makeContentParts = [parts](conversation::ContentViewController&) {
    conversation::screen::ContentViewParts content{.loop = *parts.loop, .session = parts.session};
    content.checkGate = parts.checkGate;
    content.textSize = parts.textSize;
    return content;
  };
  d.completeChatScreen = [parts](conversation::ChatViewController::Dependencies& screen) {
    completeChatScreen(parts, screen);
  };
  return std::make_shared<conversation::ContentViewController>(std::move(d));
}

}  // namespace zorb::root
