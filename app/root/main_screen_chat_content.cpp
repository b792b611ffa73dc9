#include "app/root/main_screen_parts.h"

#include "app/chat/chat_view_model.h"
#include "app/conversation/conversation_view_controller.h"
#include "app/session/zorb_model.h"
#include "app/shell/main/main_view_model.h"
#include "app/shell/managers/text_size_override.h"
#include "app/shell/managers/user_settings.h"
#include "app/shell/view_model.h"
#include "platform/featureflags/dynamic_config.h"
#include "platform/featureflags/feature_flag_client.h"
#include "platform/foundation/json_document.h"
#include "platform/foundation/json_text.h"
#include "app/root/voice_mode.h"
#include "app/root/chat_screen.h"
#include "app/root/image_engine.h"

namespace zorb::root {

namespace {

// The image page over the app's engine, else the one handed in.
std::function<std::shared_ptr<void>(ui::ViewController&)> imagePageMaker(const AppMainScreenParts& parts) {
  if (!parts.imageEngine) return parts.makeImagePage;
  return [engine = parts.imageEngine](ui::ViewController& chat) { return engine->makePage(chat); };
}

}  // namespace

std::function<std::shared_ptr<ui::ViewController>(const std::shared_ptr<shell::MainViewModel>&)> chatContentMaker(
    const AppMainScreenParts& parts, const std::shared_ptr<ChatParts>& chatParts,
    const std::shared_ptr<session::ZorbModel>& session, const std::shared_ptr<shell::MainViewModel>& main) {
  return [parts, chatParts, session, main](const std::shared_ptr<shell::MainViewModel>&) {
    ChatScreenParts p;
    p.loop = parts.loop;
    p.chat = chatParts->chat;
    p.composer = chatParts->composer;
    p.toolbar = chatParts->toolbarModel;
    p.users = chatParts->users;
    std::weak_ptr<shell::UserManager> settingsOwner = main->userManager();
    p.observeSettings = [settingsOwner](std::function<void()> changed) {
      auto users = settingsOwner.lock();
      if (!users) return runtime::Cancellable();
      return users->settings().store().observeAnyKey([changed = std::move(changed)](std::string_view) { changed(); });
    };
    p.session = session;
    p.main = chatParts->conversationMain;
    p.sizes = chatParts->toolbar;
    p.checkGate = parts.checkGate;
    p.dynamicConfig = [flags = parts.flags](const std::string& name) {
      return flags ? foundation::orderedJson(flags->getDynamicConfig(name).value) : foundation::Json::object();
    };
    std::weak_ptr<shell::MainViewModel> weakMain = main;
    p.sidebarLayout = [weakMain] {
      auto m = weakMain.lock();
      return m ? m->sidebarsManager->isSidebarShown.value() : appui::SidebarLayout::none;
    };
    p.makeImagePage = imagePageMaker(parts);
    if (auto engine = parts.imageEngine) {
      std::weak_ptr<AppImageEngine> weakEngine = engine;
      auto toolbar = chatParts->toolbarModel;
      p.makeImageInputView = [weakEngine, toolbar]() -> ui::Node {
        auto e = weakEngine.lock();
        return e ? e->makeInputView(toolbar) : ui::nodes::EmptyNode();
      };
      p.lightboxImage = &engine->lightboxImage();
    }
    // The top bar's height reaches each transcript made.
    p.transcriptMade = [chatParts](const std::shared_ptr<conversation::ConversationViewController>& transcript) {
      std::weak_ptr<conversation::ConversationViewController> weak = transcript;
      chatParts->barHeight = chatParts->chat->navigationBarViewModel.navigationBarTotalContentWithSafeAreaSize.sink(
          [weak](const std::optional<ui::Size>& size) {
            if (auto t = weak.lock(); t && size) t->setNavigationBarHeight(size->height);
          });
    };
    p.addWindow = parts.addWindow;
    p.textSize = shell::textSizeOverride(main->userManager());
    p.enableImproveModel = [settingsOwner] {
      auto users = settingsOwner.lock();
      return users && users->get(shell::settings::enableImproveModel);
    };
    if (parts.viewModel) {
      p.featureFlagsUpdated = runtime::Publisher<std::monostate>(parts.viewModel->featureFlagsUpdated);
      p.sceneDidBecomeActive = runtime::Publisher<std::monostate>(parts.viewModel->sceneDidBecomeActive);
      p.sceneWillResignActive = runtime::Publisher<std::monostate>(parts.viewModel->sceneWillResignActive);
    }
    p.log = parts.log;
    p.event = [event = parts.event](const std::string& name) {
      if (event) event(name, foundation::Json::object());
    };
    auto content = makeChatScreenContent(std::move(p));
    if (chatParts->voice) return chatParts->voice->wrap(content);
    return content;
  };
}

}  // namespace zorb::root
